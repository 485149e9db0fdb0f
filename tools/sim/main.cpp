// kavolenz-sim [--dir DIR]: the headless driver over standard input and output.
#include <iostream>
#include <string>
#include <string_view>

#include "script.h"

int main(int argc, char** argv) {
  std::string program_dir = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--dir" && i + 1 < argc) {
      program_dir = argv[++i];
    } else {
      std::cerr << "usage: kavolenz-sim [--dir DIR] < script\n";
      return kvz::sim::kExitMalformedLine;
    }
  }
  std::ios::sync_with_stdio(false);
  return kvz::sim::RunScript(std::cin, std::cout, std::cerr, program_dir);
}
