/*
 * Logs one entry for each delay of a headless run by comparing the screen with a fixed list of
 * messages at that moment. The observer keeps a pointer to its MessageLog, so the log must outlive
 * the run.
 */
#include "tests/support/message_log.h"

#include "tests/support/screen_pixels.h"

namespace {

const char* const kMessages[] = {
    "Nedefinovany subor", "Neznamy prikaz", "!! Neznamy subor !!", "!! Zly format PCX !!",
    " Hodnota je mimo rozsah ", "Nekorektny znak", " Kurzor mimo obrazovku ", "Pocet stvorcov = 0",
    "Rovnake rastre", "Prazdny datovy subor", "Koniec suboru", "Zaciatok suboru", "Nespravny prikaz",
    "!! Zly format obrazu !!",
};

}  // namespace

headless::WaitObserver MessageLog::Observer() {
  return [this](headless::WaitKind kind, int ms) {
    if (kind != headless::WaitKind::Delay) return;
    // The first text that matches ends the search.
    for (const char* text : kMessages)
      if (TextMismatch(450, 360, text, 15).empty()) return shown_.push_back(std::string(text) + "/" + std::to_string(ms));
    shown_.push_back("?/" + std::to_string(ms));
  };
}
