// The score board's load client for bench/board-load: many keep-alive connections to one
// zumbra-board on 127.0.0.1 over a few threads (Boost.Asio), each connection timing its own
// requests, the figures printed as one JSON object.
//   zumbra-board-load reads PORT PATH CONNECTIONS SECONDS [--rate N] [--if-none-match TAG]
//     GETs PATH again and again: requests per second, p50 and p99 in milliseconds. With
//     --rate, N requests a second in all, each timed from when it was due; with
//     --if-none-match, every answer must be 304. From 127.4.0.1 on, 32 connections each.
//   zumbra-board-load hold PORT CONNECTIONS SECONDS
//     Opens CONNECTIONS, 50 from each address from 127.5.0.1 on, each asking /healthz once
//     and then every 3 s so that the board keeps it; prints {"held": N, ...} as soon as all
//     are held, keeps them SECONDS more while one more connection asks /healthz every 10 ms,
//     and prints its p50, p99 and longest time.
//   zumbra-board-load submit PORT CONNECTIONS TOKENS_FILE REPLAY...
//     Each connection posts the next replay (replay i with line i of TOKENS_FILE, "ID:TOKEN",
//     taken round) and polls it every 10 ms until its verdict: verdicts per second, p50 and
//     p99 seconds from the post to the verdict. Connection c sends from 127.3.0.(c + 1).
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "load_modes.h"

namespace {

using namespace zumbra::bench;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned short Port(const std::string& text) {
  const int port = std::stoi(text);
  if (port < 1 || port > 65535) throw std::runtime_error("no port " + text);
  return static_cast<unsigned short>(port);
}

std::size_t Count(const std::string& text) {
  const long count = std::stol(text);
  if (count < 1) throw std::runtime_error("no count " + text);
  return static_cast<std::size_t>(count);
}

ReadLoad ReadArguments(const std::vector<std::string>& args) {
  ReadLoad load;
  load.port = Port(args[1]);
  load.path = args[2];
  load.connections = Count(args[3]);
  load.seconds = std::stod(args[4]);
  for (std::size_t i = 5; i + 1 < args.size(); i += 2) {
    if (args[i] == "--rate") {
      load.rate = std::stod(args[i + 1]);
    } else if (args[i] == "--if-none-match") {
      load.etag = args[i + 1];
    } else {
      throw std::runtime_error("no option " + args[i]);
    }
  }
  return load;
}

int Usage() {
  std::cerr << "usage: zumbra-board-load reads PORT PATH CONNECTIONS SECONDS [--rate N]\n"
               "                         [--if-none-match TAG]\n"
               "       zumbra-board-load hold PORT CONNECTIONS SECONDS\n"
               "       zumbra-board-load submit PORT CONNECTIONS TOKENS_FILE REPLAY...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 5 && args.size() % 2 == 1 && args[0] == "reads") {
      std::cout << Reads(ReadArguments(args)) << std::endl;
      return 0;
    }
    if (args.size() == 4 && args[0] == "hold") {
      std::cout << Hold(Port(args[1]), Count(args[2]), std::stod(args[3])) << std::endl;
      return 0;
    }
    if (args.size() >= 5 && args[0] == "submit") {
      std::vector<std::string> replays;
      for (std::size_t i = 4; i < args.size(); ++i) replays.push_back(Slurp(args[i]));
      std::cout << Submit(Port(args[1]), Count(args[2]), Lines(args[3]), replays) << std::endl;
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    std::cerr << "zumbra-board-load: " << e.what() << "\n";
    return 1;
  }
}
