#include "system/page_snapshots.h"

#include <cstring>
#include <deque>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "system/backlog.h"
#include "system/save_data.h"

namespace {

struct KeptPage {
  uint64_t page = 0;
  std::string packed;                       // the slot image, zero runs packed
  int32_t engineValues[kEngineValueCount];  // S800..S851 as they were
};

std::deque<KeptPage> gKept;  // oldest first, page numbers rising
uint32_t gClearsSeen = 0;    // gBacklogClears when the kept pages were numbered
bool gRequested = false;
uint64_t gRequestedPage = 0;
bool gReturnPending = false;
int32_t gReturnValues[kEngineValueCount] = {};

constexpr size_t kMinZeroRun = 16;

// Emptied backlog lists renumber the pages: what was kept before means nothing now.
void followBacklog() {
  if (gClearsSeen == gBacklogClears) return;
  gKept.clear();
  gRequested = false;
  gClearsSeen = gBacklogClears;
}

// The page number of index i of the lists (the newest is gBacklogRecorded - 1).
bool pageOfEntry(int entry, uint64_t* page) {
  const uint64_t count = gBacklog.texts.size();
  if (entry < 0 || (uint64_t)entry >= count || gBacklogRecorded < count) return false;
  *page = gBacklogRecorded - count + (uint64_t)entry;
  return true;
}

const KeptPage* keptPage(uint64_t page) {
  for (const KeptPage& k : gKept)
    if (k.page == page) return &k;
  return nullptr;
}

void dropFrom(uint64_t page) {
  while (!gKept.empty() && gKept.back().page >= page) gKept.pop_back();
}

void putLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += (char)(uint8_t)(v >> (8 * i));
}

bool getLe32(const std::string& in, size_t* at, uint32_t* v) {
  if (in.size() - *at < 4) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(in.data()) + *at;
  *v = p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
  *at += 4;
  return true;
}

}  // namespace

std::string packZeroRuns(const std::string& in) {
  std::string out;
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    // The next zero run long enough to pack (or the zeros that end the data).
    size_t runAt = n, runLength = 0;
    for (size_t j = i; j < n;) {
      if (in[j] != 0) {
        ++j;
        continue;
      }
      size_t k = j;
      while (k < n && in[k] == 0) ++k;
      if (k - j >= kMinZeroRun || k == n) {
        runAt = j;
        runLength = k - j;
        break;
      }
      j = k;
    }
    putLe32(out, (uint32_t)(runAt - i));
    out.append(in, i, runAt - i);
    putLe32(out, (uint32_t)runLength);
    i = runAt + runLength;
  }
  return out;
}

int unpackZeroRuns(const std::string& packed, size_t size, std::string* out) {
  out->clear();
  out->reserve(size);
  size_t at = 0;
  while (at < packed.size()) {
    uint32_t taken = 0, zeros = 0;
    if (!getLe32(packed, &at, &taken) || packed.size() - at < taken) return 1;
    if (out->size() + taken > size) return 1;
    out->append(packed, at, taken);
    at += taken;
    if (!getLe32(packed, &at, &zeros) || out->size() + zeros > size) return 1;
    out->append(zeros, '\0');
  }
  return out->size() == size ? 0 : 1;
}

void notePageStart(bool keep) {
  followBacklog();
  const uint64_t page = gBacklogRecorded;
  // A start of this page before (its text left nothing to record) is replaced by this one.
  dropFrom(page);
  const int limit = gConfig.goBackPages;
  if (!keep || limit <= 0) return;
  // As a slot save would be refused: only a normal game, not held by an object script.
  if (sysVar(kSysPlayMode) != 1 || gEngine.gameMode != 1 || gEngine.objectScriptState != 0 || loadInProgress())
    return;
  KeptPage k;
  k.page = page;
  std::memcpy(k.engineValues, gVars.S + kEngineValuesFrom, sizeof k.engineValues);
  k.packed = packZeroRuns(memorySlotImage());
  gKept.push_back(std::move(k));
  while (gKept.size() > (size_t)limit) gKept.pop_front();
}

bool pageSnapshotKept(int entry) {
  followBacklog();
  uint64_t page = 0;
  return pageOfEntry(entry, &page) && keptPage(page) != nullptr;
}

int requestPageReturn(int entry) {
  followBacklog();
  uint64_t page = 0;
  if (!pageOfEntry(entry, &page) || keptPage(page) == nullptr) return 1;
  gRequested = true;
  gRequestedPage = page;
  return 0;
}

bool pageReturnRequested() {
  followBacklog();
  return gRequested;
}

int returnToRequestedPage() {
  followBacklog();
  if (!gRequested) return 1;
  gRequested = false;
  const uint64_t page = gRequestedPage;
  const KeptPage* k = keptPage(page);
  if (k == nullptr) return 1;
  std::string image;
  const char* why = "the kept image does not unpack";
  std::memcpy(gReturnValues, k->engineValues, sizeof gReturnValues);
  if (unpackZeroRuns(k->packed, slotFileSize(), &image) != 0 || restoreSlotImage(image, &why) != 0) {
    reportScriptError(std::string("going back to a page: ") + why);
    return 1;
  }
  gReturnPending = true;
  // The lists are now those of the page's start; the pages after it are a future left behind.
  gClearsSeen = gBacklogClears;
  gBacklogRecorded = page;
  dropFrom(page);
  return 0;
}

void finishPageReturn() {
  if (!gReturnPending) return;
  gReturnPending = false;
  std::memcpy(gVars.S + kEngineValuesFrom, gReturnValues, sizeof gReturnValues);
}

void clearPageSnapshots() {
  gKept.clear();
  gRequested = false;
  gReturnPending = false;
  gClearsSeen = gBacklogClears;
}

size_t pageSnapshotCount() {
  followBacklog();
  return gKept.size();
}

size_t pageSnapshotBytes() {
  followBacklog();
  size_t bytes = 0;
  for (const KeptPage& k : gKept) bytes += k.packed.size() + sizeof k.engineValues;
  return bytes;
}
