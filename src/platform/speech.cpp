// Speech: espeak-ng's Japanese voice synthesising text into sounds of the mixer. One thread owns
// the synthesiser (espeak-ng keeps global state and is not to be entered twice at once): it takes
// the texts in order and hands each its samples when done. The window never waits for it; a
// headless run waits, so its virtual clock hears the speech at the moment it was asked for.
#include <espeak-ng/speak_lib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"

namespace {

struct Job {
  int sound = -1;
  uint64_t id = 0;
  std::string utf8;
};

std::mutex jobLock;
std::condition_variable jobReady, jobDone;
std::deque<Job> jobs;
std::thread worker;
bool workerRunning = false, stopping = false;
uint64_t nextJob = 1, lastDone = 0;  // jobs finish in the order they were given
int voiceState = 0;                  // 0 not tried, 1 the Japanese voice is ready, -1 none

// The synthesiser's callback fills the job in hand; it stops early when the sound was released.
std::vector<int16_t>* collecting = nullptr;
const Job* current = nullptr;
int callbackCalls = 0;

int collect(short* wav, int samples, espeak_EVENT*) {
  if (wav && samples > 0) collecting->insert(collecting->end(), wav, wav + samples);
  // About every 0.2 s of speech: is anyone still waiting for it?
  if (++callbackCalls % 4 == 0 && !soundPendingAlive(current->sound, current->id)) return 1;
  return 0;
}

// espeak-ng's Japanese reads hiragana; katakana would be spelt out letter by letter, so it is
// read as the hiragana of the same sound (U+30A1..U+30F6 lie 0x60 above them).
std::string katakanaAsHiragana(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    if (c == 0xE3 && i + 2 < s.size()) {
      unsigned cp = (c & 0x0Fu) << 12 | ((unsigned char)s[i + 1] & 0x3Fu) << 6 | ((unsigned char)s[i + 2] & 0x3Fu);
      if (cp >= 0x30A1 && cp <= 0x30F6) cp -= 0x60;
      out += (char)(0xE0 | (cp >> 12));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
      i += 3;
      continue;
    }
    out += s[i++];
  }
  return out;
}

int sampleRate = 22050;

// 1 when the Japanese voice is ready, -1 when there is none. Runs on the worker, without the job
// lock: loading the voice takes some 30 ms, which the main thread must not wait for. espeak-ng is
// started once for the life of the process: after espeak_Terminate this version starts again
// with stale state and may hang, so each run's worker takes it over from the last one.
int startVoice() {
  static int state = 0;
  if (state != 0) return state;
  int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  state = rate > 0 && espeak_SetVoiceByName("ja") == EE_OK ? 1 : -1;
  if (state == 1) sampleRate = rate;
  return state;
}

void synthesise(const Job& job) {
  std::vector<int16_t> pcm;
  if (voiceState == 1 && soundPendingAlive(job.sound, job.id)) {
    collecting = &pcm;
    current = &job;
    callbackCalls = 0;
    std::string text = katakanaAsHiragana(job.utf8);
    // Synchronous output: the call returns when the text is done. The callback is set each time,
    // since the callback is the library's one global.
    espeak_SetSynthCallback(collect);
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    collecting = nullptr;
    current = nullptr;
  }
  soundFillPcm(job.sound, job.id, std::move(pcm), sampleRate);
}

void run() {
  const int state = startVoice();
  {
    std::lock_guard<std::mutex> lock(jobLock);
    voiceState = state;
  }
  jobDone.notify_all();
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(jobLock);
      jobReady.wait(lock, [] { return stopping || !jobs.empty(); });
      if (jobs.empty()) break;  // stopping with nothing left
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    if (!stopping) synthesise(job);
    {
      std::lock_guard<std::mutex> lock(jobLock);
      lastDone = job.id;
    }
    jobDone.notify_all();
  }
}

void ensureWorker() {
  if (workerRunning) return;
  stopping = false;
  voiceState = 0;
  workerRunning = true;
  worker = std::thread(run);
}

}  // namespace

bool platSpeechAvailable() {
  if (!platSoundAvailable()) return false;
  std::unique_lock<std::mutex> lock(jobLock);
  ensureWorker();
  jobDone.wait(lock, [] { return voiceState != 0; });
  return voiceState == 1;
}

int platSpeechLoad(const std::string& textCp932) {
  if (!platSoundAvailable() || textCp932.empty()) return -1;
  uint64_t id;
  int sound;
  {
    std::lock_guard<std::mutex> lock(jobLock);
    ensureWorker();
    id = nextJob++;
    sound = soundCreatePending(id);
    if (sound < 0) return -1;
    jobs.push_back(Job{sound, id, platCp932ToUtf8(textCp932)});
  }
  jobReady.notify_all();
  if (platIsHeadless()) {
    std::unique_lock<std::mutex> lock(jobLock);
    jobDone.wait(lock, [id] { return lastDone >= id; });
  }
  return sound;
}

void speechShutdown() {
  {
    std::lock_guard<std::mutex> lock(jobLock);
    if (!workerRunning) return;
    stopping = true;
  }
  jobReady.notify_all();
  worker.join();
  std::lock_guard<std::mutex> lock(jobLock);
  jobs.clear();
  workerRunning = false;
  stopping = false;
  voiceState = 0;
}
