// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Runs a fuzz target once over each input file, without libFuzzer: the
// normal suite builds every target with this main and feeds it the target's
// committed corpus (seeds and every input that once made it fail), so the
// inputs stay checked under g++, the sanitizers and Wine.
//
// Usage: <target> FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace stdfs = std::filesystem;

int main(int argc, char** argv) {
  std::vector<stdfs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    stdfs::path arg(argv[i]);
    if (stdfs::is_directory(arg)) {
      for (const auto& entry : stdfs::directory_iterator(arg)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.push_back(arg);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 2;
  }
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    if (!in.good()) {
      std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
      return 2;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    // Announced first, so that a crash names its input.
    std::fprintf(stderr, "input %s\n", path.string().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()),
                           data.size());
  }
  std::printf("%zu inputs ran\n", inputs.size());
  return 0;
}
