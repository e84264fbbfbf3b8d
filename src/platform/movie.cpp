// Movie textures: Ogg Theora pictures decoded as their time comes, the Vorbis sound played by the
// mixer. The sound's own clock leads: the picture due is the one at the sound's position, so the
// two never drift apart; a movie without sound follows the platform clock.
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/handle_table.h"
#include "platform/internal.h"

namespace {

constexpr int kMaxSide = 4096;

struct Movie {
  th_info info;
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  std::vector<std::string> packets;  // the picture packets, one per frame
  size_t nextPacket = 0;             // the next packet to decode
  int64_t shownFrame = -1;           // the frame the texture holds
  bool haveImage = false;            // the decoder holds a frame not yet converted
  int texture = -1;
  int sound = -1;
  double soundSeconds = 0.0;
  bool playing = false;
  double baseSeconds = 0.0;  // position when last started or stopped
  int32_t startClock = 0;    // platform clock at the last start (no sound)
  int lastFrameCount = -1;   // frame of the last advance: one advance per presented frame
  int volume = 10000;
};

HandleTable<Movie> movies;
std::string lastError;

void releaseDecoder(Movie& m) {
  if (m.decoder) th_decode_free(m.decoder);
  m.decoder = nullptr;
}

void releaseAll(Movie& m) {
  releaseDecoder(m);
  if (m.setup) th_setup_free(m.setup);
  m.setup = nullptr;
  th_info_clear(&m.info);
  platTextureFree(m.texture);
  platSoundRelease(m.sound);
}

double frameSeconds(const Movie& m) { return (double)m.info.fps_denominator / m.info.fps_numerator; }

double durationSeconds(const Movie& m) {
  return std::max((double)m.packets.size() * frameSeconds(m), m.soundSeconds);
}

// The movie's position now.
double position(const Movie& m) {
  if (!m.playing) return m.baseSeconds;
  if (m.sound >= 0 && platSoundPlaying(m.sound)) return soundPositionSeconds(m.sound);
  return m.baseSeconds + (double)(platClock() - m.startClock) / 1000.0;
}

inline uint8_t clamp255(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Converts the decoder's frame to B, G, R, A. Both colour spaces Theora names (Rec. 470 M and
// BG) use the Rec. 601 matrix with video ranges (Y 16..235, Cb and Cr 16..240); they differ only
// in primaries, which no screen here tells apart.
void convertFrame(Movie& m) {
  th_ycbcr_buffer planes;
  if (th_decode_ycbcr_out(m.decoder, planes) != 0) return;
  PixelBuffer* b = textureBufferForWrite(m.texture);
  if (!b || !b->pixels) return;
  const int w = (int)m.info.pic_width, h = (int)m.info.pic_height;
  const int px = (int)m.info.pic_x, py = (int)m.info.pic_y;
  const int xs = m.info.pixel_fmt == TH_PF_444 ? 0 : 1;
  const int ys = m.info.pixel_fmt == TH_PF_420 ? 1 : 0;
  // Fixed point with 16 fraction bits: 255/219 for Y, 255/224 times the matrix for Cb and Cr.
  constexpr int kY = 76309, kRv = 104597, kGu = 25675, kGv = 53279, kBu = 132201;
  uint8_t* out = b->pixels->data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* yr = planes[0].data + (ptrdiff_t)(py + y) * planes[0].stride + px;
    const uint8_t* ur = planes[1].data + (ptrdiff_t)((py + y) >> ys) * planes[1].stride;
    const uint8_t* vr = planes[2].data + (ptrdiff_t)((py + y) >> ys) * planes[2].stride;
    uint8_t* o = out + (size_t)y * w * 4;
    for (int x = 0; x < w; ++x) {
      int cx = (px + x) >> xs;
      int yy = (yr[x] - 16) * kY, u = ur[cx] - 128, v = vr[cx] - 128;
      o[0] = clamp255((yy + kBu * u + 32768) >> 16);
      o[1] = clamp255((yy - kGu * u - kGv * v + 32768) >> 16);
      o[2] = clamp255((yy + kRv * v + 32768) >> 16);
      o[3] = 255;
      o += 4;
    }
  }
}

// Decodes up to the frame due at the movie's position; frames passed over on the way are decoded
// (later ones are built on them) but not converted.
void advance(Movie& m) {
  if (gPlat.frameCount == m.lastFrameCount && m.shownFrame >= 0) return;
  m.lastFrameCount = gPlat.frameCount;
  int64_t due = (int64_t)std::floor(position(m) / frameSeconds(m) + 1e-9);
  due = std::clamp<int64_t>(due, 0, (int64_t)m.packets.size() - 1);
  if (due < m.shownFrame) return;
  bool changed = false;
  while ((int64_t)m.nextPacket <= due && m.decoder) {
    std::string& data = m.packets[m.nextPacket];
    ogg_packet p;
    std::memset(&p, 0, sizeof p);
    p.packet = reinterpret_cast<unsigned char*>(data.data());
    p.bytes = (long)data.size();
    p.packetno = (ogg_int64_t)m.nextPacket + 3;
    ogg_int64_t granule = 0;
    int r = th_decode_packetin(m.decoder, &p, &granule);
    if (r == 0) {
      m.haveImage = true;
      changed = true;
    } else if (r != TH_DUPFRAME) {
      // A damaged packet: the movie stops here rather than show garbage.
      releaseDecoder(m);
      break;
    }
    ++m.nextPacket;
  }
  if (changed && m.haveImage) convertFrame(m);
  m.shownFrame = due;
}

bool startDecoder(Movie& m) {
  releaseDecoder(m);
  m.decoder = th_decode_alloc(&m.info, m.setup);
  m.nextPacket = 0;
  m.shownFrame = -1;
  m.haveImage = false;
  m.lastFrameCount = -1;
  return m.decoder != nullptr;
}

int fail(const char* why) {
  lastError = why;
  return -1;
}

bool isMpeg(const std::string& b) {
  if (b.size() < 4) return false;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(b.data());
  return u[0] == 0 && u[1] == 0 && u[2] == 1 && (u[3] == 0xBA || u[3] == 0xB3);
}

}  // namespace

int platMovieLoadMemory(const std::string& bytes) {
  if (isMpeg(bytes)) return fail("mpeg");
  if (bytes.size() < 4 || bytes.compare(0, 4, "OggS") != 0) return fail("not theora");
  Movie m;
  th_info_init(&m.info);
  th_comment comment;
  th_comment_init(&comment);
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* in = ogg_sync_buffer(&sync, (long)bytes.size());
  std::memcpy(in, bytes.data(), bytes.size());
  ogg_sync_wrote(&sync, (long)bytes.size());

  ogg_stream_state theora;
  bool haveTheora = false, headersDone = false, damaged = false;
  int headers = 0;
  long vorbisSerial = -1;
  std::string vorbisPages;  // the sound's pages, as a file of its own for the mixer
  ogg_page page;
  for (;;) {
    int r = ogg_sync_pageout(&sync, &page);
    if (r == 0) break;
    if (r < 0) {
      damaged = true;
      continue;
    }
    long serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
      const unsigned char* body = page.body;
      if (!haveTheora && page.body_len >= 7 && body[0] == 0x80 && std::memcmp(body + 1, "theora", 6) == 0) {
        ogg_stream_init(&theora, (int)serial);
        haveTheora = true;
      } else if (vorbisSerial < 0 && page.body_len >= 7 && body[0] == 1 && std::memcmp(body + 1, "vorbis", 6) == 0) {
        vorbisSerial = serial;
      }
    }
    if (serial == vorbisSerial) {
      vorbisPages.append(reinterpret_cast<const char*>(page.header), (size_t)page.header_len);
      vorbisPages.append(reinterpret_cast<const char*>(page.body), (size_t)page.body_len);
    }
    if (!haveTheora || serial != theora.serialno) continue;
    if (ogg_stream_pagein(&theora, &page) != 0) continue;
    ogg_packet p;
    int got;
    while ((got = ogg_stream_packetout(&theora, &p)) != 0) {
      if (got < 0) {
        damaged = true;
        continue;
      }
      if (!headersDone) {
        int h = th_decode_headerin(&m.info, &comment, &m.setup, &p);
        if (h > 0) {
          ++headers;
          continue;
        }
        if (h < 0 || headers < 3) {
          damaged = true;
          break;
        }
        headersDone = true;  // h == 0: this is the first picture packet
      }
      m.packets.emplace_back(reinterpret_cast<const char*>(p.packet), (size_t)p.bytes);
    }
  }
  if (haveTheora) ogg_stream_clear(&theora);
  ogg_sync_clear(&sync);
  th_comment_clear(&comment);

  auto failWith = [&](const char* why) {
    if (m.setup) th_setup_free(m.setup);
    th_info_clear(&m.info);
    return fail(why);
  };
  if (!haveTheora) return failWith("not theora");
  if (headers < 3 || !m.setup || m.packets.empty() || (damaged && m.packets.empty())) return failWith("damaged");
  if (m.info.pic_width < 1 || m.info.pic_height < 1 || m.info.pic_width > kMaxSide || m.info.pic_height > kMaxSide ||
      m.info.frame_width > kMaxSide + 16 || m.info.frame_height > kMaxSide + 16)
    return failWith("too large");
  if ((m.info.pic_x & 1) || (m.info.pic_y & 1)) return failWith("odd offset");
  if (m.info.fps_numerator == 0 || m.info.fps_denominator == 0 || m.info.pixel_fmt == TH_PF_RSVD)
    return failWith("damaged");
  if (!startDecoder(m)) return failWith("damaged");
  m.texture = platTextureBlank((int)m.info.pic_width, (int)m.info.pic_height);
  if (m.texture < 0) {
    releaseAll(m);
    return fail("too large");
  }
  if (!vorbisPages.empty()) {
    m.sound = platSoundLoadMemory(vorbisPages);  // -1 without a sound device: the clock leads
    if (m.sound >= 0) {
      // The sound's length: play it through the clock of its own decoder is not needed; the last
      // page's granule position counts its frames.
      ogg_sync_state s2;
      ogg_sync_init(&s2);
      char* b2 = ogg_sync_buffer(&s2, (long)vorbisPages.size());
      std::memcpy(b2, vorbisPages.data(), vorbisPages.size());
      ogg_sync_wrote(&s2, (long)vorbisPages.size());
      ogg_page pg;
      int rate = 0;
      int64_t last = 0;
      while (ogg_sync_pageout(&s2, &pg) > 0) {
        if (ogg_page_bos(&pg) && pg.body_len >= 16)
          std::memcpy(&rate, pg.body + 12, 4);  // identification header: little-endian rate
        if (ogg_page_granulepos(&pg) > 0) last = ogg_page_granulepos(&pg);
      }
      ogg_sync_clear(&s2);
      if (rate > 0) m.soundSeconds = (double)last / rate;
    }
  }
  lastError.clear();
  int handle = movies.store(std::move(m));
  Movie* stored = movies.find(handle);
  stored->lastFrameCount = -1;
  advance(*stored);  // the first frame shows before play
  return handle;
}

int platMovieLoad(const std::string& enginePath) {
  std::string bytes;
  if (platReadFile(enginePath, bytes) != 0) return fail("missing");
  return platMovieLoadMemory(bytes);
}

std::string platMovieLastError() { return lastError; }

int platMoviePlay(int movie) {
  Movie* m = movies.find(movie);
  if (!m) return -1;
  if (m->playing) return 0;
  if (m->baseSeconds >= durationSeconds(*m)) return 0;  // at its end: rewind first
  m->playing = true;
  m->startClock = platClock();
  if (m->sound >= 0 && m->baseSeconds < m->soundSeconds) {
    platSoundSetAttenuation(m->sound, 10000 - std::clamp(m->volume, 0, 10000));
    soundPlayFrom(m->sound, m->baseSeconds);
  }
  return 0;
}

void platMovieStop(int movie) {
  Movie* m = movies.find(movie);
  if (!m || !m->playing) return;
  m->baseSeconds = std::min(position(*m), durationSeconds(*m));
  m->playing = false;
  platSoundStop(m->sound);
}

void platMovieRewind(int movie) {
  Movie* m = movies.find(movie);
  if (!m) return;
  bool was = m->playing && platMoviePlaying(movie);
  platSoundStop(m->sound);
  m->playing = false;
  m->baseSeconds = 0.0;
  startDecoder(*m);
  advance(*m);
  if (was) platMoviePlay(movie);
}

bool platMoviePlaying(int movie) {
  Movie* m = movies.find(movie);
  if (!m || !m->playing || !m->decoder) return false;  // no decoder: stopped by damaged data
  if (m->sound >= 0 && platSoundPlaying(m->sound)) return true;
  // Without sound, or once it is over, the picture runs by the clock to the end of its last frame.
  return position(*m) < (double)m->packets.size() * frameSeconds(*m);
}

void moviesFreeAll() {
  for (auto& e : movies.entries)
    if (e.used) releaseAll(e.value);
  movies = HandleTable<Movie>();
}

void platMovieSetVolume(int movie, int volume) {
  Movie* m = movies.find(movie);
  if (!m) return;
  m->volume = std::clamp(volume, 0, 10000);
  platSoundSetAttenuation(m->sound, 10000 - m->volume);
}

int platMovieTexture(int movie) {
  Movie* m = movies.find(movie);
  if (!m) return -1;
  advance(*m);
  return m->texture;
}

int platMovieSize(int movie, int* width, int* height) {
  Movie* m = movies.find(movie);
  if (width) *width = m ? (int)m->info.pic_width : 0;
  if (height) *height = m ? (int)m->info.pic_height : 0;
  return m ? 0 : -1;
}

void platMovieFree(int movie) {
  Movie* m = movies.find(movie);
  if (!m) return;
  releaseAll(*m);
  movies.release(movie);
}
