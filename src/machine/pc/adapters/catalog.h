// Every adapter the emulated PC can be built on, by its command-line name.
// A new board is one row of the table in catalog.cpp and one Make function.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "machine/pc/adapters/adapter.h"

namespace pc {

struct AdapterEntry {
  std::string name;
  std::string description;
  std::unique_ptr<Adapter> (*make)();
};

const std::vector<AdapterEntry>& AdapterCatalog();

std::unique_ptr<Adapter> MakeMda();
std::unique_ptr<Adapter> MakeCga();
std::unique_ptr<Adapter> MakeMcga();
std::unique_ptr<Adapter> MakeEga();
std::unique_ptr<Adapter> MakeVga();

}  // namespace pc
