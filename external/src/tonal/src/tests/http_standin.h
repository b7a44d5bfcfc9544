#pragma once

#include <winsock2.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted web or Shoutcast server on 127.0.0.1 with real sockets: the k-th
// connection has its request recorded and gets the k-th reply (the last one
// again once the script runs out), after which the server closes it; or, with
// `stall`, keeps it open without a further byte until the client goes. With
// a byte gap the replies trickle in, one byte after each gap.
class HttpStandIn {
public:
    explicit HttpStandIn(std::vector<std::string> replies, bool stall = false, DWORD byteGapMs = 0)
        : replies_(std::move(replies)), stall_(stall), byteGapMs_(byteGapMs) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 8);
        int length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpStandIn() {
        closesocket(listener_);  // ends the accept loop
        thread_.join();
        WSACleanup();
    }

    uint16_t port() const { return port_; }
    std::string url(const std::string& rest = "") const { return "http://127.0.0.1:" + std::to_string(port_) + rest; }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        for (size_t k = 0;; ++k) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return;
            DWORD patience = 10000;  // a failing client must not hang the test program
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof(patience));
            std::string request;
            char c;
            while (request.size() < 65536 && request.find("\r\n\r\n") == std::string::npos && recv(s, &c, 1, 0) == 1)
                request += c;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            const std::string& reply = replies_[k < replies_.size() ? k : replies_.size() - 1];
            for (size_t at = 0; at < reply.size();) {
                if (byteGapMs_)
                    Sleep(byteGapMs_);
                int n = send(s, reply.data() + at, byteGapMs_ ? 1 : int(reply.size() - at), 0);
                if (n <= 0)
                    break;
                at += size_t(n);
            }
            if (stall_) {
                while (recv(s, &c, 1, 0) > 0) {
                }
            }
            shutdown(s, SD_SEND);  // a graceful end: what was sent still arrives
            closesocket(s);
        }
    }

    std::vector<std::string> replies_;
    bool stall_;
    DWORD byteGapMs_;
    SOCKET listener_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};
