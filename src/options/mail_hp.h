#pragma once

#include <QObject>

#include <string>
#include <utility>

namespace kanadex {

// The maker's two links: a new mail to MailAddress and the page at HomePageAddress, both opened
// by the desktop. The addresses are CP932 bytes.
class TMailAndHP : public QObject {
public:
    explicit TMailAndHP(QObject* owner = nullptr);

    const std::string& MailAddress() const { return FMailAddress; }
    void setMailAddress(std::string address) { FMailAddress = std::move(address); }
    const std::string& HomePageAddress() const { return FHomePageAddress; }
    void setHomePageAddress(std::string address) { FHomePageAddress = std::move(address); }

    // "mailto:" and the address, nothing added and nothing encoded.
    void SendMail();
    void OpenHomePage();

    // Whether the desktop took the last request; a refusal is not reported otherwise.
    bool Executed() const { return FExecuted; }

private:
    void Open(const std::string& target);

    bool FExecuted = false;
    std::string FMailAddress;
    std::string FHomePageAddress = "http://";
};

}  // namespace kanadex
