// The mixer: Ogg Vorbis sounds decoded as they play, PCM ring-buffer streams, volumes and the
// playback-rate factor, mixed to 48 kHz stereo. The SDL device calls it from its own thread;
// the headless backend calls it as the virtual clock advances.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/internal.h"

namespace {

struct MemoryFile {
  std::shared_ptr<const std::string> bytes;
  size_t pos = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
  MemoryFile* m = static_cast<MemoryFile*>(source);
  size_t want = size * count, left = m->bytes->size() - m->pos;
  size_t n = std::min(want, left);
  std::memcpy(out, m->bytes->data() + m->pos, n);
  m->pos += n;
  return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  MemoryFile* m = static_cast<MemoryFile*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)m->pos : (int64_t)m->bytes->size();
  int64_t to = base + offset;
  if (to < 0 || to > (int64_t)m->bytes->size()) return -1;
  m->pos = (size_t)to;
  return 0;
}

long tellMemory(void* source) { return (long)static_cast<MemoryFile*>(source)->pos; }

const ov_callbacks kMemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

// Length of the Ogg page at `at` when one starts there with a right checksum, else 0.
size_t pageAt(const std::string& b, size_t at) {
  if (at + 27 > b.size() || b.compare(at, 4, "OggS") != 0) return 0;
  size_t segments = (unsigned char)b[at + 26], length = 27 + segments;
  if (at + length > b.size()) return 0;
  for (size_t i = 0; i < segments; ++i) length += (unsigned char)b[at + 27 + i];
  if (at + length > b.size()) return 0;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, (long)length);
  std::memcpy(buffer, b.data() + at, length);
  ogg_sync_wrote(&sync, (long)length);
  ogg_page page;
  long found = ogg_sync_pageseek(&sync, &page);  // checks the checksum
  ogg_sync_clear(&sync);
  return found == (long)length ? length : 0;
}

// Where the first link of a chained Ogg file ends: at the first page that begins a stream after
// the pages that begin the file's own. The engine's sounds are one link; and libvorbisfile leaks
// the headers of a middle link when a later one is damaged, so later links are never shown to it.
// Bytes before the first page are passed over, as the decoder passes over them.
size_t firstLinkEnd(const std::string& b) {
  size_t at = b.find("OggS");
  while (at != std::string::npos && !pageAt(b, at)) at = b.find("OggS", at + 1);
  if (at == std::string::npos) return b.size();  // no page at all: the decoder refuses it
  const size_t first = at;
  while (size_t length = pageAt(b, at)) {
    if (!((unsigned char)b[at + 5] & 2)) break;  // not a beginning-of-stream page
    at += length;
  }
  if (at == first) return b.size();  // not a stream's start: the decoder refuses it
  for (at = b.find("OggS", at); at != std::string::npos; at = b.find("OggS", at + 1))
    if (at + 5 < b.size() && ((unsigned char)b[at + 5] & 2) && pageAt(b, at)) return at;
  return b.size();
}

struct Sound {
  bool used = false;
  bool stream = false;
  int rate = 48000, channels = 2;
  double rateFactor = 1.0;
  float gain = 1.0f;
  bool playing = false, loop = false;
  bool pending = false;          // speech still being synthesised: no samples yet
  uint64_t job = 0;              // the synthesis that fills it (0 none)
  // Ogg source
  MemoryFile file;
  OggVorbis_File vf;
  bool vfOpen = false;
  int64_t loopStartFrame = 0;
  std::vector<int16_t> decoded;  // frames decoded and not yet played (interleaved)
  size_t decodedPos = 0;         // index of the next sample in decoded
  bool whole = false;            // decoded holds the whole sound (short sounds are decoded once)
  // stream ring
  std::vector<uint8_t> ring;
  size_t cursorFrame = 0;
  // resampler: the two source frames around the play position and the fraction between them
  float prev[2] = {0, 0}, next[2] = {0, 0};
  double frac = 1.0;
  bool primed = false;
  // source frames taken when the device last mixed it (-1: not since it started)
  double takenBeforeMix = -1;
};

// Held by pointer: a decoder keeps pointers into its own state, so a sound never moves.
std::vector<std::unique_ptr<Sound>> sounds;
std::recursive_mutex mixLock;  // the SDL device mixes on its own thread
double rateFactorForNew = 1.0;
bool soundOn = false;

// The device plays a buffer over the buffer's length after mixing it. A sound is heard moving from
// where that buffer began in it to where it ends, not a whole buffer at a time.
struct DeviceMix {
  int64_t atMicros = -1;  // when the device last asked for a buffer (-1: no device)
  int frames = 0;
};
DeviceMix lastDeviceMix;

Sound* find(int handle) {
  if (handle < 0 || handle >= (int)sounds.size() || !sounds[handle] || !sounds[handle]->used) return nullptr;
  return sounds[handle].get();
}

// A free handle with a fresh sound in it.
int allocate() {
  for (size_t i = 0; i < sounds.size(); ++i)
    if (!sounds[i]) {
      sounds[i] = std::make_unique<Sound>();
      return (int)i;
    }
  sounds.push_back(std::make_unique<Sound>());
  return (int)sounds.size() - 1;
}

void freeHandle(int handle) {
  if (!find(handle)) return;
  if (sounds[handle]->vfOpen) ov_clear(&sounds[handle]->vf);
  sounds[handle].reset();
}

// Decodes more frames of an Ogg sound; false at its end (after looping when it loops).
bool refillOgg(Sound& s) {
  if (s.whole) {
    if (!s.loop || s.decoded.empty()) return false;
    // A loop start past the end loops the whole sound.
    int64_t frames = (int64_t)(s.decoded.size() / s.channels);
    s.decodedPos = (size_t)(s.loopStartFrame < frames ? s.loopStartFrame : 0) * s.channels;
    return true;
  }
  for (int attempts = 0; attempts < 3; ++attempts) {
    char buf[8192];
    int section = 0;
    long n = ov_read(&s.vf, buf, sizeof buf, 0, 2, 1, &section);
    if (n > 0) {
      s.decoded.assign(reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf) + n / 2);
      s.decodedPos = 0;
      return true;
    }
    if (n < 0 && n != OV_HOLE) return false;  // corrupt data ends the sound
    if (n == OV_HOLE) continue;
    if (!s.loop) return false;
    if (ov_pcm_seek(&s.vf, s.loopStartFrame) != 0 && ov_pcm_seek(&s.vf, 0) != 0) return false;
  }
  return false;
}

// The next source frame of a sound as floats; false when the sound has ended.
bool sourceFrame(Sound& s, float out[2]) {
  if (s.stream) {
    size_t frameBytes = (size_t)s.channels * 2;
    // A shift, not a division: this runs for every frame of the mix.
    size_t frames = s.ring.size() >> (s.channels > 1 ? 2 : 1);
    if (frames == 0) return false;
    if (s.cursorFrame >= frames) {
      if (!s.loop) return false;
      s.cursorFrame = 0;
    }
    const int16_t* p = reinterpret_cast<const int16_t*>(s.ring.data() + s.cursorFrame * frameBytes);
    out[0] = p[0];
    out[1] = s.channels > 1 ? p[1] : p[0];
    ++s.cursorFrame;
    return true;
  }
  if (s.decodedPos + (size_t)s.channels > s.decoded.size() && !refillOgg(s)) return false;
  out[0] = s.decoded[s.decodedPos];
  out[1] = s.channels > 1 ? s.decoded[s.decodedPos + 1] : out[0];
  s.decodedPos += (size_t)s.channels;
  return true;
}

// The source frames of a sound that can be read in place: samples [pos, limit) of data, whole
// interleaved frames from pos on. Past limit the next frame needs a refill, a wrap or is the end.
struct SourceRun {
  const int16_t* data;
  size_t pos, limit;
};

SourceRun runOf(const Sound& s) {
  size_t channels = (size_t)s.channels;
  if (s.stream) {
    size_t frames = s.ring.size() >> (channels > 1 ? 2 : 1);
    return {reinterpret_cast<const int16_t*>(s.ring.data()), s.cursorFrame * channels, frames * channels};
  }
  size_t size = s.decoded.size();
  return {s.decoded.data(), s.decodedPos, size >= channels ? size - channels + 1 : 0};
}

void leaveRun(Sound& s, size_t pos) {
  if (s.stream)
    s.cursorFrame = pos >> (s.channels > 1 ? 1 : 0);
  else
    s.decodedPos = pos;
}

// Where the resampler of a sound stands: the two source frames around the play position and
// the fraction between them. Kept in locals while mixing, so they stay in registers.
struct Resampler {
  float p0, p1, n0, n1;
  double frac;
};

// Mixes from frame i on while every source frame needed lies in the run; returns where it
// stopped: at frames, or at a frame whose next source frame is past the run (frac still >= 1).
template <int kChannels>
int mixRun(Resampler& r, SourceRun& run, float* acc, int i, int frames, double step, float gain) {
  float p0 = r.p0, p1 = r.p1, n0 = r.n0, n1 = r.n1;
  double frac = r.frac;
  const int16_t* data = run.data;
  size_t pos = run.pos, limit = run.limit;
  for (; i < frames; ++i) {
    while (frac >= 1.0) {
      if (pos >= limit) goto edge;
      p0 = n0;
      p1 = n1;
      n0 = data[pos];
      n1 = data[pos + kChannels - 1];
      pos += kChannels;
      frac -= 1.0;
    }
    {
      float t = (float)frac;
      if constexpr (kChannels == 1) {  // both sides are the same value
        float v = (p0 + (n0 - p0) * t) * gain;
        acc[2 * i] += v;
        acc[2 * i + 1] += v;
      } else {
        acc[2 * i] += (p0 + (n0 - p0) * t) * gain;
        acc[2 * i + 1] += (p1 + (n1 - p1) * t) * gain;
      }
    }
    frac += step;
  }
edge:
  r = {p0, p1, n0, n1, frac};
  run.pos = pos;
  return i;
}

// Adds frames of one sound into the accumulator, resampled linearly to the device rate.
// The source is read straight from its buffer; only at a run's edge (refill, wrap, end, the
// first frame) does a frame go the slow way. Every value is computed as a frame-by-frame
// resampler would, in the same order, so the output does not depend on how it is cut.
template <int kChannels>
void mixChannels(Sound& s, float* acc, int frames) {
  const double step = s.rate * s.rateFactor / kMixRate;
  Resampler r{s.prev[0], s.prev[1], s.next[0], s.next[1], s.frac};
  int i = 0;
  for (;;) {
    SourceRun run = runOf(s);
    if (!s.primed) run.limit = 0;  // the first frame goes the slow way
    i = mixRun<kChannels>(r, run, acc, i, frames, step, s.gain);
    leaveRun(s, run.pos);
    if (i == frames) break;
    // The next source frame is past the run.
    r.p0 = r.n0;
    r.p1 = r.n1;
    float f[2];
    if (!sourceFrame(s, f)) {
      s.playing = false;
      break;
    }
    r.n0 = f[0];
    r.n1 = f[1];
    if (!s.primed) {  // the first frame plays as it is
      r.p0 = r.n0;
      r.p1 = r.n1;
      s.primed = true;
    }
    r.frac -= 1.0;
  }
  s.prev[0] = r.p0, s.prev[1] = r.p1, s.next[0] = r.n0, s.next[1] = r.n1;
  s.frac = r.frac;
}

void mixSound(Sound& s, float* acc, int frames) {
  if (s.channels > 1)
    mixChannels<2>(s, acc, frames);
  else
    mixChannels<1>(s, acc, frames);
}

// A mixed value to a sample: rounded half away from zero (as lround), clamped, without a call
// per sample. A float plus one half is exact in double, so truncating it rounds as lround does.
int16_t toSample(float v) {
  double d = v;
  if (!(d > -32768.0)) return -32768;  // NaN too, as lround's clamped result
  if (d >= 32767.0) return 32767;
  return (int16_t)(long)(d < 0 ? d - 0.5 : d + 0.5);
}

// The accumulator to samples, four at a time where the processor has SSE2: the same clamp and
// rounding as toSample (a NaN becomes -32768 because maxpd gives its second operand then).
void toSamples(const float* acc, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128d low = _mm_set1_pd(-32768.0), high = _mm_set1_pd(32767.0), half = _mm_set1_pd(0.5);
  const __m128d sign = _mm_set1_pd(-0.0);
  auto round2 = [&](__m128d d) {
    d = _mm_min_pd(_mm_max_pd(d, low), high);
    // Half away from zero: add a half of the value's sign, then truncate; exact in double.
    d = _mm_add_pd(d, _mm_or_pd(half, _mm_and_pd(d, sign)));
    return _mm_cvttpd_epi32(d);
  };
  for (; i + 4 <= n; i += 4) {
    __m128 v = _mm_loadu_ps(acc + i);
    __m128i a = round2(_mm_cvtps_pd(v)), b = round2(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
    __m128i four = _mm_unpacklo_epi64(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(four, four));
  }
#endif
  for (; i < n; ++i) out[i] = toSample(acc[i]);
}

// Source frames taken from the sound so far: from the decoder, less those still waiting decoded.
double framesTaken(Sound& s) {
  size_t waiting = (s.decoded.size() - std::min(s.decodedPos, s.decoded.size())) / (size_t)s.channels;
  double taken = s.whole ? (double)(s.decodedPos / (size_t)s.channels)
                         : (double)(s.vfOpen ? ov_pcm_tell(&s.vf) : 0) - (double)waiting;
  return std::max(0.0, taken);
}

void restart(Sound& s) {
  s.frac = 1.0;
  s.primed = false;
  s.takenBeforeMix = -1;
  if (s.stream) return;  // a stream plays from its cursor
  if (s.whole) {
    s.decodedPos = 0;
    return;
  }
  s.decoded.clear();
  s.decodedPos = 0;
  if (s.vfOpen) ov_pcm_seek(&s.vf, 0);
}

}  // namespace

void mixAudio(int16_t* out, int frames) {
  // Kept between calls: the device thread must not allocate on every buffer.
  static thread_local std::vector<float> acc;
  acc.assign((size_t)frames * 2, 0.0f);
  {
    std::lock_guard<std::recursive_mutex> lock(mixLock);
    for (auto& s : sounds)
      if (s && s->playing && !s->pending) mixSound(*s, acc.data(), frames);  // a silent sound still moves on
  }
  toSamples(acc.data(), out, acc.size());
}

int64_t mixClockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void mixAudioForDevice(int16_t* out, int frames, int64_t nowMicros) {
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  for (auto& s : sounds)
    if (s && s->used && !s->stream && s->channels >= 1) s->takenBeforeMix = s->playing ? framesTaken(*s) : -1;
  lastDeviceMix = {nowMicros, frames};
  mixAudio(out, frames);
}

int platSoundStart() {
  if (soundOn) return 0;
  if (gBackend->soundOpen() != 0) return -1;
  soundOn = true;
  return 0;
}

void platSoundShutdown() {
  if (!soundOn) return;
  speechShutdown();
  gBackend->soundClose();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  for (size_t i = 0; i < sounds.size(); ++i) freeHandle((int)i);
  sounds.clear();
  soundOn = false;
  lastDeviceMix = {};
  rateFactorForNew = 1.0;
}

bool platSoundAvailable() { return soundOn; }

// Brings a mix made by the clock (headless) up to the present before a sound changes.
static void catchUp() { gBackend->soundCatchUp(); }

int platSoundLoadMemory(const std::string& bytes) {
  if (!soundOn) return -1;
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  int handle = allocate();
  Sound& s = *sounds[handle];
  s.used = true;
  size_t end = firstLinkEnd(bytes);
  s.file.bytes = std::make_shared<const std::string>(end < bytes.size() ? bytes.substr(0, end) : bytes);
  if (ov_open_callbacks(&s.file, &s.vf, nullptr, 0, kMemoryCallbacks) != 0) {
    // This libvorbisfile clears the file itself when the open fails; a second clear is harmless.
    ov_clear(&s.vf);
    sounds[handle].reset();
    return -1;
  }
  s.vfOpen = true;
  vorbis_info* info = ov_info(&s.vf, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 192000) {
    freeHandle(handle);
    return -1;
  }
  s.rate = (int)info->rate;
  s.channels = info->channels;
  s.rateFactor = rateFactorForNew;
  // Voices and effects are short: decode them once, so playing costs only the mix.
  ogg_int64_t total = ov_pcm_total(&s.vf, -1);
  if (total > 0 && total <= (ogg_int64_t)s.rate * 12) {
    std::vector<int16_t> pcm;
    pcm.reserve((size_t)total * s.channels);
    char buf[8192];
    int section = 0;
    long n;
    while ((n = ov_read(&s.vf, buf, sizeof buf, 0, 2, 1, &section)) != 0) {
      if (n == OV_HOLE) continue;
      if (n < 0) break;  // damaged data: keep what came before it
      pcm.insert(pcm.end(), reinterpret_cast<int16_t*>(buf), reinterpret_cast<int16_t*>(buf) + n / 2);
    }
    s.decoded = std::move(pcm);
    s.whole = true;
  }
  return handle;
}

int platSoundLoad(const std::string& enginePath) {
  std::string data;
  if (platReadFile(enginePath, data) != 0) return -1;
  return platSoundLoadMemory(data);
}

int platSoundPlay(int sound, bool loop) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  if (!s) return -1;
  restart(*s);
  s->loop = loop;
  s->playing = true;
  return 0;
}

void platSoundStop(int sound) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  if (Sound* s = find(sound)) s->playing = false;
}

bool platSoundPlaying(int sound) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  return s && s->playing;
}

void platSoundSetVolume(int sound, int volume) {
  catchUp();
  float gain = (float)platVolumeFactor(volume);
  // The channels set their volumes every frame step. Only this thread changes the sounds and
  // their gains, so it reads them without the lock, and takes it only to change one.
  if (Sound* s = find(sound); s && s->gain == gain) return;
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  if (Sound* s = find(sound)) s->gain = gain;
}

void platSoundSetAttenuation(int sound, int hundredthsDb) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  if (Sound* s = find(sound))
    s->gain = hundredthsDb >= 9999 ? 0.0f : (float)std::pow(10.0, -std::max(0, hundredthsDb) / 2000.0);
}

void platSoundSetLoopStartMs(int sound, int ms) {
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  if (Sound* s = find(sound)) s->loopStartFrame = (int64_t)std::max(0, ms) * s->rate / 1000;
}

void platSetSoundRateFactor(double factor) { rateFactorForNew = factor > 0.05 && factor < 20 ? factor : 1.0; }

void platSoundRelease(int sound) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  freeHandle(sound);
}

double soundPositionSecondsAt(int sound, int64_t nowMicros) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  if (!s || s->stream || s->channels < 1) return 0.0;
  double taken = framesTaken(*s), before = s->takenBeforeMix;
  if (lastDeviceMix.atMicros < 0 || before < 0 || before > taken) return taken / s->rate;  // no device, or wrapped
  double share = (double)(nowMicros - lastDeviceMix.atMicros) * kMixRate / (1e6 * lastDeviceMix.frames);
  return (before + (taken - before) * std::clamp(share, 0.0, 1.0)) / s->rate;
}

double soundPositionSeconds(int sound) { return soundPositionSecondsAt(sound, mixClockMicros()); }

int soundPlayFrom(int sound, double seconds) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  if (!s || s->stream) return -1;
  restart(*s);
  int64_t frame = (int64_t)(std::max(0.0, seconds) * s->rate);
  if (s->whole)
    s->decodedPos = std::min(s->decoded.size(), (size_t)frame * (size_t)s->channels);
  else if (s->vfOpen && frame > 0)
    ov_pcm_seek(&s->vf, frame);
  s->loop = false;
  s->playing = true;
  return 0;
}

int platSoundCount() {
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  int n = 0;
  for (const auto& s : sounds) n += s != nullptr;
  return n;
}

int platStreamCreate(int sampleRate, int channels, int bufferBytes) {
  if (!soundOn || sampleRate < 1000 || sampleRate > 192000 || channels < 1 || channels > 2 || bufferBytes <= 0 ||
      bufferBytes > (64 << 20))
    return -1;
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  int handle = allocate();
  Sound& s = *sounds[handle];
  s.used = true;
  s.stream = true;
  s.rate = sampleRate;
  s.channels = channels;
  s.ring.assign((size_t)bufferBytes, 0);
  return handle;
}

int platStreamWrite(int stream, int offset, const void* data, int bytes) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(stream);
  if (!s || !s->stream || offset < 0 || bytes < 0 || (size_t)offset + (size_t)bytes > s->ring.size()) return 1;
  std::memcpy(s->ring.data() + offset, data, (size_t)bytes);
  return 0;
}

int platStreamCursor(int stream) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(stream);
  if (!s || !s->stream) return 0;
  // The frame being heard: the resampler holds one frame ahead.
  size_t frames = s->ring.size() / ((size_t)s->channels * 2);
  size_t heard = s->cursorFrame == 0 ? 0 : s->cursorFrame - 1;
  if (frames && heard >= frames) heard %= frames;
  return (int)(heard * (size_t)s->channels * 2);
}

void platStreamSetCursor(int stream, int bytes) {
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(stream);
  if (!s || !s->stream) return;
  size_t frameBytes = (size_t)s->channels * 2;
  s->cursorFrame = (size_t)std::clamp(bytes, 0, (int)s->ring.size()) / frameBytes;
  s->frac = 1.0;
  s->primed = false;
}

int soundCreatePending(uint64_t job) {
  if (!soundOn) return -1;
  catchUp();
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  int handle = allocate();
  Sound& s = *sounds[handle];
  s.used = true;
  s.pending = true;
  s.job = job;
  s.channels = 1;
  s.whole = true;
  return handle;
}

bool soundFillPcm(int sound, uint64_t job, std::vector<int16_t>&& pcm, int rate) {
  // No catch-up: this runs on the synthesiser's thread, and a headless run waits for it with its clock still.
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  if (!s || !s->pending || s->job != job) return false;
  s->rate = std::clamp(rate, 1000, 192000);
  s->decoded = std::move(pcm);
  s->decodedPos = 0;
  s->pending = false;
  s->frac = 1.0;
  s->primed = false;
  return true;
}

bool soundPendingAlive(int sound, uint64_t job) {
  std::lock_guard<std::recursive_mutex> lock(mixLock);
  Sound* s = find(sound);
  return s && s->pending && s->job == job;
}
