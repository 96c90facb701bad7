/*
 * Redirects one kernel32 import of the running executable. FindImportEntry locates the
 * import-table slot that calls go through. ImportPatch saves that slot's address, stores the
 * replacement and stores the saved address back when destroyed. Only this executable's own table
 * is changed.
 */
#include "tests/support/import_patch.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace velmarro::test_support {
namespace {

template <typename T>
T* At(BYTE* base, DWORD offset) {
  return reinterpret_cast<T*>(base + offset);
}

void** FindImportEntry(const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = At<IMAGE_NT_HEADERS>(base, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // Header addresses are offsets from the image base, which At turns into pointers. The descriptor
  // list ends at one whose Name is 0. The names and the slots run side by side, so one step
  // advances both.
  for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(At<char>(base, library->Name), "kernel32.dll") != 0) continue;
    auto* names = At<IMAGE_THUNK_DATA>(base, library->OriginalFirstThunk);
    auto* entries = At<IMAGE_THUNK_DATA>(base, library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
      // Imports by ordinal carry no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData));
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
        return reinterpret_cast<void**>(&entries->u1.Function);
      }
    }
  }
  throw std::runtime_error(std::string("this program does not import ") + function);
}

void Store(void** entry, void* value) {
  DWORD previous = 0;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &previous);
  *entry = value;
  VirtualProtect(entry, sizeof *entry, previous, &previous);
}

}  // namespace

ImportPatch::ImportPatch(const char* function, void* replacement)
    : entry_(FindImportEntry(function)), original_(*entry_) {
  Store(entry_, replacement);
}

ImportPatch::~ImportPatch() { Store(entry_, original_); }

}  // namespace velmarro::test_support
