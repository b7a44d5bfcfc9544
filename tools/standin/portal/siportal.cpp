// A stand-in login library: the twelve entry points of the account portal's
// library, answering on a thread of its own as the real one may. Accounts
// follow simple rules so that tests can ask for each outcome:
//   password other than "secret": the portal login fails with error 42;
//   account "none...": no game account; "broken...": none, with error 7;
//   "two...": two game accounts; any other: one, named as the account;
//   "second...": after the password a second factor's code (its secondary
//   step asks for code PORTAL_SECOND_FACTOR_CODE; any other fails with 42).
// The user id and token follow the rules the stand-in server checks.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tools/standin/siportalrule.h"

namespace {

const uint16_t ERROR_BAD_PASSWORD = 42;
const uint16_t ERROR_BROKEN = 7;
const unsigned NAME_CHARS = 64;

struct Record {
    uint16_t error;
    uint16_t reserved;
    uint32_t value;
    uint32_t count;
    const wchar_t (*names)[NAME_CHARS];
    uint8_t token[16];
};

using FNotify = void (*)(unsigned code, uintptr_t param, const Record* record);

struct AccountList {
    uint32_t count;
    const wchar_t (*names)[NAME_CHARS];
};

std::mutex s_lock;
std::condition_variable s_changed;
std::deque<std::function<void()>> s_work;
std::thread s_worker;
bool s_stop = false;
FNotify s_notify = nullptr;
uintptr_t s_param = 0;
std::wstring s_account;
std::string s_calls;  // what the client called, for the tests
wchar_t s_names[2][NAME_CHARS];

void Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls += line + "\n";
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out.push_back((char)*text);
    return out;
}

void Later(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_worker.joinable()) {
        s_stop = false;
        s_worker = std::thread([] {
            std::unique_lock<std::mutex> lock(s_lock);
            for (;;) {
                s_changed.wait(lock, [] { return s_stop || !s_work.empty(); });
                if (s_work.empty())
                    return;
                std::function<void()> next = std::move(s_work.front());
                s_work.pop_front();
                lock.unlock();
                next();
                lock.lock();
            }
        });
    }
    s_work.push_back(std::move(work));
    s_changed.notify_all();
}

void Notify(unsigned code, const Record& record) {
    FNotify notify;
    uintptr_t param;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        notify = s_notify;
        param = s_param;
    }
    if (notify)
        notify(code, param, &record);
}

bool Starts(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// Test-only misbehaviour: an account whose name starts with "nonames" gets
// its lists counted but without the names.
const wchar_t (*NamesFor(const std::wstring& account))[NAME_CHARS] {
    return Starts(account, L"nonames") ? nullptr : s_names;
}

void Stop() {
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_stop = true;
        s_changed.notify_all();
    }
    if (s_worker.joinable())
        s_worker.join();
}

}  // namespace

extern "C" {

__declspec(dllexport) int PortalInitialize(unsigned port) {
    Log("Initialize " + std::to_string(port));
    return 1;
}

__declspec(dllexport) int PortalInitializeWithParams(unsigned productId, unsigned zero, const wchar_t* server,
                                                     unsigned port, const wchar_t* productCode) {
    Log("InitializeWithParams " + std::to_string(productId) + " " + std::to_string(zero) + " " + Narrow(server) +
        " " + std::to_string(port) + " " + Narrow(productCode));
    return 1;
}

__declspec(dllexport) void PortalStartCleanup() {
    Log("StartCleanup");
}

__declspec(dllexport) void PortalDestroy() {
    Log("Destroy");
    Stop();
}

__declspec(dllexport) void PortalRegisterNotify(FNotify notify, uintptr_t param) {
    Log("RegisterNotify");
    std::lock_guard<std::mutex> lock(s_lock);
    s_notify = notify;
    s_param = param;
}

__declspec(dllexport) int PortalLogin(const wchar_t* account, const wchar_t* password, const char* language) {
    const std::wstring name = account ? account : L"";
    const bool good = password && !wcscmp(password, L"secret");
    Log("Login " + Narrow(account) + " " + (language ? language : "(null)"));
    {
        std::lock_guard<std::mutex> lock(s_lock);
        s_account = name;
    }
    const bool second = Starts(name, standin::PORTAL_SECOND_FACTOR_PREFIX);
    Later([good, second] {
        Record record = {};
        record.error = good ? 0 : ERROR_BAD_PASSWORD;
        if (good && second) {
            // The password passed; the second factor's step is asked for.
            record.value = standin::PORTAL_SECOND_FACTOR_KIND;
            Notify(1, record);
            return;
        }
        Notify(0, record);
    });
    return 1;
}

__declspec(dllexport) int PortalLoginSecondaryAuth(unsigned value1, unsigned value2) {
    Log("LoginSecondaryAuth " + std::to_string(value1) + " " + std::to_string(value2));
    std::wstring account;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        account = s_account;
    }
    if (Starts(account, standin::PORTAL_SECOND_FACTOR_PREFIX)) {
        // The code decides the login, as the password did.
        Later([value1] {
            Record record = {};
            record.error = value1 == standin::PORTAL_SECOND_FACTOR_CODE ? 0 : ERROR_BAD_PASSWORD;
            Notify(0, record);
        });
        return 1;
    }
    Later([value1, value2] {
        Record record = {};
        record.value = value1 + value2;
        Notify(1, record);
    });
    return 1;
}

__declspec(dllexport) void PortalGetUserId(uint8_t userId[16]) {
    std::lock_guard<std::mutex> lock(s_lock);
    standin::PortalRuleUserId(s_account.c_str(), userId);
}

__declspec(dllexport) int PortalListGameAccounts(const wchar_t* productCode) {
    Log("ListGameAccounts " + Narrow(productCode));
    std::wstring account;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        account = s_account;
    }
    Later([account] {
        Record record = {};
        if (Starts(account, L"broken")) {
            record.error = ERROR_BROKEN;
        } else if (Starts(account, L"two")) {
            record.count = 2;
        } else if (!Starts(account, L"none")) {
            record.count = 1;
        }
        wcsncpy(s_names[0], account.c_str(), NAME_CHARS - 1);
        wcsncpy(s_names[1], L"second", NAME_CHARS - 1);
        record.names = NamesFor(account);
        Notify(4, record);
    });
    return 1;
}

__declspec(dllexport) int PortalRequestGameToken(const wchar_t* productCode, const wchar_t* gameAccount) {
    Log("RequestGameToken " + Narrow(productCode) + " " + (gameAccount ? Narrow(gameAccount) : "(null)"));
    std::wstring account;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        account = s_account;
    }
    Later([account] {
        Record record = {};
        uint8_t userId[16];
        standin::PortalRuleUserId(account.c_str(), userId);
        standin::PortalRuleToken(userId, record.token);
        Notify(2, record);
    });
    return 1;
}

__declspec(dllexport) void PortalCancelLogin() {
    Log("CancelLogin");
}

__declspec(dllexport) int PortalGetGameAccountList(AccountList* out) {
    Log("GetGameAccountList");
    std::lock_guard<std::mutex> lock(s_lock);
    out->count = 2;
    out->names = NamesFor(s_account);
    return 1;
}

// For the tests: the calls so far, one a line; the text is then forgotten.
__declspec(dllexport) unsigned StandinPortalTakeCalls(char* out, unsigned bytes) {
    std::lock_guard<std::mutex> lock(s_lock);
    const unsigned n = (unsigned)std::min<size_t>(s_calls.size(), bytes ? bytes - 1 : 0);
    memcpy(out, s_calls.data(), n);
    if (bytes)
        out[n] = 0;
    s_calls.clear();
    return n;
}

}  // extern "C"
