#pragma once

#include "carddav/carddav_client.h"
#include "carddav/qt_messages.h"
#include "support/test_servers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kanadex::test {

inline ServerAccess AccessTo(const std::string& url) {
    ServerAccess access;
    access.url = url;
    access.user = Radicale::kUser;
    access.password = Radicale::kPassword;
    return access;
}

// The error a call throws; none fails the test. Neither the message nor anything Qt said may
// hold the password.
template <typename Call>
std::optional<CardDavError> ErrorOf(Call call) {
    try {
        call();
    } catch (const CardDavError& error) {
        EXPECT_EQ(std::string(error.what()).find(Radicale::kPassword), std::string::npos);
        EXPECT_EQ(QtMessages().find(Radicale::kPassword), std::string::npos);
        return error;
    }
    ADD_FAILURE() << "no CardDavError";
    return std::nullopt;
}

}  // namespace kanadex::test
