#include "core/result_file.h"

#include "core/real6.h"
#include "platform/directory.h"
#include "platform/record_file.h"

namespace {

RecordFile& File() {
  static RecordFile file;
  return file;
}

using RecordBytes = std::array<std::uint8_t, kResultRecordBytes>;

}  // namespace

void OpenResultFile(const std::string& name) {
  if (const auto existing = FindEntry(name)) {
    File() = RecordFile::Open(*existing, kResultRecordBytes, RecordFile::Access::ReadWrite);
    File().Seek(File().RecordCount());
  } else {
    File() = RecordFile::Create(name, kResultRecordBytes);
  }
}

bool ResultFileIsOpen() { return File().IsOpen(); }
void CloseResultFile() { File().Close(); }
void CloseResultFileQuietly() { File().CloseQuietly(); }
std::int64_t ResultRecordCount() { return File().RecordCount(); }
std::int64_t ResultFilePosition() { return File().Position(); }
void SeekResultFile(std::int64_t record) { File().Seek(record); }

ResultRecord ReadResultRecord() {
  RecordBytes bytes;
  File().Read(bytes.data());
  Real6 lnR, lnN;
  std::copy(bytes.begin(), bytes.begin() + 6, lnR.begin());
  std::copy(bytes.begin() + 6, bytes.end(), lnN.begin());
  return {DecodeReal6(lnR), DecodeReal6(lnN)};
}

void WriteResultRecord(const ResultRecord& record) {
  const Real6 lnR = EncodeReal6(record.lnR);
  const Real6 lnN = EncodeReal6(record.lnN);
  RecordBytes bytes;
  std::copy(lnR.begin(), lnR.end(), bytes.begin());
  std::copy(lnN.begin(), lnN.end(), bytes.begin() + 6);
  File().Write(bytes.data());
}
