#include "FrameSymbols.h"

#include <elf.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace engine::detail {

namespace {

struct Module {
  uintptr_t base = 0;  // what the module's addresses are relative to
  std::string file;
  std::vector<std::pair<uintptr_t, uintptr_t>> segments;  // loaded ranges, absolute
  uintptr_t dynamic = 0;
  // Its exported symbols: the table, their names and the GNU hash table that lists them.
  const ElfW(Sym)* symtab = nullptr;
  const char* strtab = nullptr;
  size_t strsz = 0;
  const uint32_t* gnuHash = nullptr;

  bool Holds(uintptr_t address) const {
    for (const auto& [begin, end] : segments)
      if (address >= begin && address < end) return true;
    return false;
  }
};

// A pointer of the dynamic section: the loader has relocated most in place, but not those of a
// read-only section (the kernel's vDSO).
template <class T>
const T* DynamicPointer(const Module& m, ElfW(Addr) value) {
  return reinterpret_cast<const T*>(value < m.base ? value + m.base : value);
}

void ReadDynamic(Module& m) {
  for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(m.dynamic); d && d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_SYMTAB) m.symtab = DynamicPointer<ElfW(Sym)>(m, d->d_un.d_ptr);
    if (d->d_tag == DT_STRTAB) m.strtab = DynamicPointer<char>(m, d->d_un.d_ptr);
    if (d->d_tag == DT_STRSZ) m.strsz = d->d_un.d_val;
    if (d->d_tag == DT_GNU_HASH) m.gnuHash = DynamicPointer<uint32_t>(m, d->d_un.d_ptr);
  }
  if (!m.symtab || !m.strtab) m.gnuHash = nullptr;
}

// The symbols that name `addresses` (sorted, all in module m), one pass over its symbols for
// all of them: for each address, of the symbols covering it (a sizeless one only at its start)
// the one that starts last, and of those the first the hash table lists, as the C library
// chooses.
std::vector<const ElfW(Sym)*> Naming(const Module& m, const std::vector<uintptr_t>& addresses) {
  std::vector<const ElfW(Sym)*> best(addresses.size(), nullptr);
  const uint32_t buckets = m.gnuHash[0], offset = m.gnuHash[1], bloomWords = m.gnuHash[2];
  const uint32_t* bucket = m.gnuHash + 4 + bloomWords * (sizeof(ElfW(Addr)) / sizeof(uint32_t));
  const uint32_t* chain = bucket + buckets;
  for (uint32_t b = 0; b < buckets; ++b) {
    uint32_t index = bucket[b];
    if (index == 0) continue;
    const uint32_t* link = chain + (index - offset);
    do {
      const ElfW(Sym)& s = m.symtab[index];
      if ((s.st_shndx != SHN_UNDEF || s.st_value != 0) && s.st_shndx != SHN_ABS && ELF64_ST_TYPE(s.st_info) != STT_TLS &&
          s.st_name < m.strsz) {
        const uintptr_t start = m.base + s.st_value;
        const uintptr_t end = s.st_size == 0 ? start + 1 : start + s.st_size;
        for (auto a = std::lower_bound(addresses.begin(), addresses.end(), start); a != addresses.end() && *a < end; ++a) {
          const ElfW(Sym)*& chosen = best[static_cast<size_t>(a - addresses.begin())];
          if (!chosen || chosen->st_value < s.st_value) chosen = &s;
        }
      }
      ++index;
    } while ((*link++ & 1u) == 0);
  }
  return best;
}

class Tables {
 public:
  std::vector<std::string> Lines(void* const* addresses, size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    // A look at the loader's list first when an address is in no module known (which may
    // replace the list), then each address's module.
    for (size_t i = 0; i < count; ++i) Find(reinterpret_cast<uintptr_t>(addresses[i]));
    std::vector<const Module*> owner(count);
    for (size_t i = 0; i < count; ++i) owner[i] = Known(reinterpret_cast<uintptr_t>(addresses[i]));
    // The addresses of each module, sorted, named in one pass over its symbols.
    std::vector<std::vector<uintptr_t>> byModule(modules_.size());
    for (size_t i = 0; i < count; ++i)
      if (owner[i] && owner[i]->gnuHash) byModule[Index(owner[i])].push_back(reinterpret_cast<uintptr_t>(addresses[i]));
    std::vector<std::vector<const ElfW(Sym)*>> names(modules_.size());
    for (size_t k = 0; k < modules_.size(); ++k) {
      if (byModule[k].empty()) continue;
      std::sort(byModule[k].begin(), byModule[k].end());
      byModule[k].erase(std::unique(byModule[k].begin(), byModule[k].end()), byModule[k].end());
      names[k] = Naming(*modules_[k], byModule[k]);
    }
    std::vector<std::string> lines;
    lines.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const uintptr_t address = reinterpret_cast<uintptr_t>(addresses[i]);
      const Module* m = owner[i];
      const ElfW(Sym)* s = nullptr;
      if (m && m->gnuHash) {
        const size_t k = Index(m);
        s = names[k][static_cast<size_t>(std::lower_bound(byModule[k].begin(), byModule[k].end(), address) - byModule[k].begin())];
      }
      if (!m) {
        lines.push_back(Format("[%p]", addresses[i]));
      } else if (!m->gnuHash) {
        // No table to read: the C library's own answer.
        char** text = backtrace_symbols(&addresses[i], 1);
        lines.push_back(text ? text[0] : Format("[%p]", addresses[i]));
        std::free(text);
      } else if (s) {
        lines.push_back(Format("%s(%s+%#tx) [%p]", m->file.c_str(), m->strtab + s->st_name,
                               static_cast<ptrdiff_t>(address - (m->base + s->st_value)), addresses[i]));
      } else if (m->base == 0) {
        lines.push_back(Format("%s() [%p]", m->file.c_str(), addresses[i]));
      } else {
        const bool above = address >= m->base;
        lines.push_back(Format("%s(%c%#tx) [%p]", m->file.c_str(), above ? '+' : '-',
                               static_cast<ptrdiff_t>(above ? address - m->base : m->base - address), addresses[i]));
      }
    }
    return lines;
  }

 private:
  template <class... Args>
  static std::string Format(const char* format, Args... args) {
    char text[1024];
    std::snprintf(text, sizeof text, format, args...);
    return text;
  }

  const Module* Known(uintptr_t address) const {
    for (const auto& m : modules_)
      if (m->Holds(address)) return m.get();
    return nullptr;
  }

  const Module* Find(uintptr_t address) {
    if (const Module* m = Known(address)) return m;
    // A module loaded since the last look, or no module at all (code the script runtime made).
    const auto counts = LoadCounts();
    if (counts == scanned_ && counts.first != 0) return nullptr;  // no count where the loader keeps none
    scanned_ = counts;
    Rescan();
    return Known(address);
  }

  void Rescan() {
    std::vector<std::unique_ptr<Module>> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          auto m = std::make_unique<Module>();
          m->base = info->dlpi_addr;
          // The program itself has no name of its own here; the C library names it as started.
          m->file = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "";
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& p = info->dlpi_phdr[i];
            if (p.p_type == PT_LOAD) m->segments.emplace_back(info->dlpi_addr + p.p_vaddr, info->dlpi_addr + p.p_vaddr + p.p_memsz);
            if (p.p_type == PT_DYNAMIC) m->dynamic = info->dlpi_addr + p.p_vaddr;
          }
          static_cast<std::vector<std::unique_ptr<Module>>*>(out)->push_back(std::move(m));
          return 0;
        },
        &found);
    if (!found.empty() && found.front()->file.empty()) found.front()->file = program_invocation_name;
    for (auto& m : found) {
      auto same = std::find_if(modules_.begin(), modules_.end(), [&](const std::unique_ptr<Module>& old) {
        return old && old->base == m->base && old->file == m->file && old->dynamic == m->dynamic;
      });
      if (same != modules_.end()) {
        m = std::move(*same);
      } else if (!m->file.empty()) {
        ReadDynamic(*m);
      }
    }
    // A module without a name is described by address alone, as the C library does.
    found.erase(std::remove_if(found.begin(), found.end(), [](const std::unique_ptr<Module>& m) { return m->file.empty(); }), found.end());
    modules_ = std::move(found);
  }

  // How many modules the loader has added and removed so far.
  static std::pair<unsigned long long, unsigned long long> LoadCounts() {
    std::pair<unsigned long long, unsigned long long> counts{};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* out) {
          if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
            *static_cast<std::pair<unsigned long long, unsigned long long>*>(out) = {info->dlpi_adds, info->dlpi_subs};
          return 1;
        },
        &counts);
    return counts;
  }

  size_t Index(const Module* m) const {
    for (size_t k = 0; k < modules_.size(); ++k)
      if (modules_[k].get() == m) return k;
    return 0;
  }

  std::mutex lock_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::pair<unsigned long long, unsigned long long> scanned_{~0ull, ~0ull};
};

}  // namespace

std::vector<std::string> SymbolLines(void* const* addresses, size_t count) {
  static Tables* tables = new Tables();  // never destroyed: workers may log during exit
  return tables->Lines(addresses, count);
}

}  // namespace engine::detail
