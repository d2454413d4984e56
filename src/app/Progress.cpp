// The progress line and the job stages it shows.
#include "app/Progress.h"

#include <unistd.h>

#include <ostream>


namespace kv::app {

namespace {

// A total of zero or less counts as complete (100); the product is formed in 64 bits so large
// counts do not overflow, e.g. 12000 of 65000 gives 1200000 / 65000 = 18.
int Percent(int ACount, int ATotal) { return ATotal > 0 ? static_cast<int>(100LL * ACount / ATotal) : 100; }

}  // namespace

TProgress::TProgress(std::ostream& AOut, bool AEnabled, std::chrono::milliseconds AInterval)
    : FOut(AOut), FEnabled(AEnabled), FInterval(AInterval) {}

TProgress::~TProgress() { Clear(); }

bool TProgress::StderrIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void TProgress::RecordsLoaded(int ACount) { Show("loading: " + std::to_string(ACount) + " records read", false); }

void TProgress::RecordsLaidOut(int ACount, int ATotal) {
  // The report is forced when the count reaches the total, so the phase's final state is drawn
  // even inside the redraw interval.
  Show("laying out record " + std::to_string(ACount) + " of " + std::to_string(ATotal) + " (" +
           std::to_string(Percent(ACount, ATotal)) + "%)",
       ACount == ATotal);
}

void TProgress::CellsWritten(int ACount) { Show("writing cells: " + std::to_string(ACount) + " written", false); }

void TProgress::WritingFile() { Show("writing the file", true); }

void TProgress::RecordsExported(int ACount, int ATotal) {
  Show("exporting record " + std::to_string(ACount) + " of " + std::to_string(ATotal) + " (" +
           std::to_string(Percent(ACount, ATotal)) + "%)",
       ACount == ATotal);
}

void TProgress::Stage(TExportStage AStage, long long ADone, long long ATotal) {
  // Counts are narrowed to int before they reach the per-phase reports.
  const int done = static_cast<int>(ADone), total = static_cast<int>(ATotal);
  switch (AStage) {
    case TExportStage::Load:
      RecordsLoaded(done);
      break;
    case TExportStage::LayOut:
      RecordsLaidOut(done, total);
      break;
    case TExportStage::WriteCells:
      CellsWritten(done);
      break;
    case TExportStage::WriteFile:
      WritingFile();
      break;
    case TExportStage::Records:
      RecordsExported(done, total);
      break;
  }
}

void TProgress::Clear() {
  // Nothing is written when no line is on screen, so clearing twice, or clearing with progress
  // disabled, leaves the stream untouched.
  if (!FShown) return;
  FShown = false;
  // Carriage return to the line's start, then erase to its end.
  FOut << "\r\033[K" << std::flush;
}

void TProgress::Show(const std::string& AText, bool AForce) {
  if (!FEnabled) return;
  auto now = std::chrono::steady_clock::now();
  // The first report always draws because FShown is still false; later ones are skipped while the
  // interval since the last draw has not passed, unless forced.
  if (FShown && !AForce && now - FLastDraw < FInterval) return;
  FLastDraw = now;
  FShown = true;
  // Back to the line's start, the text, and the rest of an older, longer line erased.
  FOut << "\rkvpublic: " << AText << "\033[K" << std::flush;
}

}  // namespace kv::app
