/*
 * Joins the IBM boards and the SVGA boards into one list, built on the first call and shared by
 * later ones.
 */
#include "machine/pc/adapters/catalog.h"

#include "machine/pc/adapters/svga.h"

namespace pc {

const std::vector<AdapterEntry>& AdapterCatalog() {
  static const std::vector<AdapterEntry> catalog = [] {
    std::vector<AdapterEntry> entries = {
        {"mda", "IBM Monochrome Display Adapter (text mode 07h)", MakeMda},
        {"cga", "IBM Color Graphics Adapter (16 KB, modes 03h-06h)", MakeCga},
        {"mcga", "IBM MCGA (64 KB, modes 03h-06h and 13h)", MakeMcga},
        {"ega", "IBM EGA with 256 KB and an enhanced colour display", MakeEga},
        {"vga", "IBM VGA with 256 KB, no SVGA extensions", MakeVga},
    };
    // SvgaCatalog builds its own static on demand, so static initialization order across files
    // cannot leave these rows empty.
    for (const AdapterEntry& e : SvgaCatalog()) entries.push_back(e);
    return entries;
  }();
  return catalog;
}

}  // namespace pc
