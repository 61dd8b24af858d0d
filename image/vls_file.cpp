#include "image/vls_file.h"

#include "image/image_store.h"
#include "platform/directory.h"
#include "platform/record_file.h"
#include "platform/replacing_file.h"

namespace {

// The entry that the name stands for in the current directory, spelled as it is stored; a name
// that finds no entry is used as it is. A save therefore replaces "VLASTNY.VLS" when asked for
// "vlastny.VLS", as the one file that the old case-blind file system knew.
std::string StoredName(const std::string& fileName) { return FindEntry(fileName).value_or(fileName); }

}  // namespace

void LoadVls(const std::string& fileName) {
  RecordFile file = RecordFile::Open(StoredName(fileName), kQuadrantBytes);
  for (int k = 1; k <= kQuadrantCount; ++k) file.Read(QuadrantBlock(k));
  file.Close();
}

void SaveVls(const std::string& fileName) {
  ReplacingFile file(StoredName(fileName));
  for (int k = 1; k <= kQuadrantCount; ++k) file.Write(QuadrantBlock(k), kQuadrantBytes);
  file.Commit();
}
