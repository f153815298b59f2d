#include "servers/service_config.h"

namespace servers {

std::wstring StripLocalAccountPrefix(const std::wstring& account) {
    // The Service Control Manager stores accounts of the local machine with
    // the machine written as ".".
    if (account.size() >= 2 && account[0] == L'.' && account[1] == L'\\') {
        return account.substr(2);
    }
    return account;
}

} // namespace servers
