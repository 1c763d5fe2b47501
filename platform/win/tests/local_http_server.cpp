/*
 * Runs an HTTP server on loopback for the tests, handling one connection at a time. The
 * constructor binds to a port the system picks and starts Serve on its own thread. Serve hands
 * each accepted connection to Answer, which records the request head under the mutex and sends a
 * fixed reply. The destructor closes the listener, which makes accept fail and lets the thread end
 * before it is joined.
 */
#include "platform/win/tests/local_http_server.h"

#include <ws2tcpip.h>

#include <cstdlib>

LocalHttpServer::LocalHttpServer() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 from the zeroed address lets the system choose, and getsockname then reads the chosen
  // port. On any failure port_ stays 0 and running() is false.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  if (listener_ == INVALID_SOCKET || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stopping_ = true;
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  if (thread_.joinable()) thread_.join();
  WSACleanup();
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::RequestHeads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void LocalHttpServer::Serve() {
  while (!stopping_) {
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    Answer(client);
    closesocket(client);
  }
}

void LocalHttpServer::Answer(SOCKET client) {
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the head, or until 64 KiB have arrived. A connection that
  // closes or fails first gets no answer.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const int got = recv(client, buffer, sizeof(buffer), 0);
    if (got <= 0) return;
    head.append(buffer, static_cast<size_t>(got));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
  }
  // "GET /file/1000 HTTP/1.1" yields "/file/1000", the text between the first and second spaces.
  const size_t path_start = head.find(' ') + 1;
  const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
  std::string answer;
  if (path.rfind("/file/", 0) == 0) {
    // A count that is not a number reads as 0 and gives an empty 200 answer.
    const size_t size = std::strtoul(path.c_str() + 6, nullptr, 10);
    answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
             std::to_string(size) + "\r\nConnection: close\r\n\r\n" + std::string(size, 'x');
  } else {
    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
  }
  for (size_t sent = 0; sent < answer.size();) {
    const int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
  // Ending the send side tells the client the reply is complete before the socket is closed.
  shutdown(client, SD_SEND);
}
