#include "platform/file_attributes.h"

#include "platform/file_io.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kanadex {
namespace {

// Refusals that mean "not here" or "not by this process", as opposed to a failing disk.
bool IsRefusal(int error) {
    return error == ENOTSUP || error == EPERM || error == EACCES || error == EROFS ||
           error == ENOSPC || error == E2BIG || error == ERANGE;
}

struct AclDeleter {
    void operator()(void* acl) const { acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclDeleter>;

// The mode's bits already are a list without named users or groups; only a longer one is carried.
bool CarryOverAcl(const std::string& from, int to) {
    const Acl acl(acl_get_file(from.c_str(), ACL_TYPE_ACCESS));
    if (!acl) {
        return errno == ENOTSUP;
    }
    if (acl_equiv_mode(acl.get(), nullptr) == 0) {
        return true;
    }
    if (acl_set_fd(to, acl.get()) == 0) {
        return true;
    }
    if (IsRefusal(errno)) {
        return false;
    }
    ThrowErrno(errno, "cannot set the access control list");
}

// The value of one attribute; nothing when the file has no such attribute. read is getxattr on a
// path or fgetxattr on a descriptor.
template <typename File, typename Read>
std::optional<std::string> AttributeValue(File file, const char* name, Read read) {
    for (;;) {
        const ssize_t size = read(file, name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) {
                return std::nullopt;
            }
            ThrowErrno(errno, std::string("cannot read the attribute ") + name);
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = read(file, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {  // ERANGE: the value grew in between
            ThrowErrno(errno, std::string("cannot read the attribute ") + name);
        }
    }
}

// The names of the attributes, each ended by a zero byte.
std::string AttributeNames(const std::string& path) {
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            ThrowErrno(errno, "cannot list the attributes");
        }
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) {
            ThrowErrno(errno, "cannot list the attributes");
        }
    }
}

bool CarryOverExtendedAttributes(const std::string& from, int to) {
    std::string names;
    try {
        names = AttributeNames(from);
    } catch (const std::system_error& e) {
        if (e.code().value() == ENOTSUP) {
            return true;
        }
        if (IsRefusal(e.code().value())) {
            return false;
        }
        throw;
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        // The access control list has been carried over whole. Every other attribute, a security
        // label among them, is copied unless the new file already has the same value.
        if (std::string_view(name).starts_with("system.posix_acl_")) {
            continue;
        }
        try {
            const std::optional<std::string> value =
                AttributeValue(from.c_str(), name.c_str(), ::getxattr);
            if (!value || AttributeValue(to, name.c_str(), ::fgetxattr) == value) {
                continue;
            }
            if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
                ThrowErrno(errno, "cannot set the attribute " + name);
            }
        } catch (const std::system_error& e) {
            if (IsRefusal(e.code().value())) {
                return false;
            }
            throw;
        }
    }
    return true;
}

}  // namespace

bool CarryOverAttributes(const std::string& from, int to) {
    return CarryOverAcl(from, to) && CarryOverExtendedAttributes(from, to);
}

}  // namespace kanadex
