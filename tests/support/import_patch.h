#pragma once

namespace velmarro::test_support {

// For as long as it lives, calls this program makes to `function` of
// kernel32 go to `replacement`: the entry of the program's own import table
// is swapped, so a test can make a system call answer as it wishes.
class ImportPatch {
 public:
  ImportPatch(const char* function, void* replacement);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

 private:
  void** entry_;
  void* original_;
};

}  // namespace velmarro::test_support
