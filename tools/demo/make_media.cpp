// Makes the demo's timed pictures at build time: the Ogg Theora movie movies/lamp.ogv (the
// lighthouse's beam turning over the night sea) with libtheoraenc, and the JPEG frames of two
// picture sequences with libjpeg: sequences/flightNN.jpg (a gull crossing the screen, played full
// screen by ANIM) and sequences/waveNN.jpg (glints on the sea, the looping background of BG_ANIM).
//   make_demo_media DEMO_FOLDER
// Every frame is drawn from the frame number alone, so the files are the same on every build; a
// file that already holds the same bytes is not written again (the kit's cache stays valid).
#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A frame in floating RGB, 0..255.
struct Frame {
  int w, h;
  std::vector<Rgb> px;
  Frame(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_) {}
  Rgb& at(int x, int y) { return px[(size_t)y * w + x]; }
  void blend(int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    Rgb& p = at(x, y);
    p = mix(p, c, a > 1 ? 1 : a);
  }
};

// Night sky over the sea, the horizon at `horizon` (a fraction of the height).
void nightSea(Frame& f, double horizon, int t) {
  int hy = (int)(f.h * horizon);
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      if (y < hy) {
        f.at(x, y) = mix({10, 14, 40}, {40, 52, 96}, (double)y / hy);
      } else {
        double d = (double)(y - hy) / (f.h - hy);
        Rgb c = mix({20, 34, 70}, {6, 10, 26}, d);
        // Slow swell: bands that drift with the frame number.
        double wave = std::sin(x * 0.02 + y * 0.35 - t * 0.4) * std::sin(x * 0.005 - t * 0.1);
        f.at(x, y) = mix(c, {60, 80, 130}, std::max(0.0, wave) * 0.25 * (1 - d));
      }
    }
  // A few fixed stars.
  uint32_t seed = 7;
  for (int k = 0; k < f.w / 12; ++k) {
    seed = seed * 1103515245u + 12345u;
    int x = (int)(seed >> 8) % f.w;
    seed = seed * 1103515245u + 12345u;
    int y = (int)(seed >> 8) % std::max(1, hy - 4);
    f.blend(x, y, {230, 235, 255}, 0.5 + 0.5 * std::sin(k + t * 0.3));
  }
}

// The lighthouse at x, standing on the horizon, with its beam at `angle` (radians, 0 = right).
void lighthouse(Frame& f, int x, int base, double angle) {
  int height = f.h * 2 / 5, top = base - height;
  for (int y = top; y < base; ++y) {
    double half = f.w * (0.010 + 0.008 * (y - top) / height);
    for (int xx = (int)(x - half); xx <= (int)(x + half); ++xx) {
      bool band = ((y - top) * 6 / height) % 2 == 1;
      f.blend(xx, y, band ? Rgb{170, 60, 60} : Rgb{220, 220, 228}, 1);
    }
  }
  int lampY = top - f.h / 40;
  // The beam: a wedge whose brightness follows how much of it faces the viewer.
  double facing = 0.45 + 0.55 * std::fabs(std::cos(angle));
  for (int y = 0; y < f.h * 3 / 5; ++y)
    for (int xx = 0; xx < f.w; ++xx) {
      double dx = xx - x, dy = y - lampY;
      double d = std::sqrt(dx * dx + dy * dy);
      if (d < 4) continue;
      double a = std::atan2(dy, dx * (std::cos(angle) >= 0 ? 1 : -1));
      double spread = 0.06 + 0.02 * std::fabs(std::sin(angle));
      double k = 1 - std::fabs(a) / spread;
      if (k > 0 && dx * std::cos(angle) > 0) f.blend(xx, y, {255, 240, 180}, k * facing * 0.55 * std::exp(-d / (f.w * 0.6)));
    }
  for (int y = lampY - f.h / 30; y <= lampY + f.h / 30; ++y)
    for (int xx = x - f.h / 30; xx <= x + f.h / 30; ++xx) {
      double d = std::hypot(xx - x, y - lampY) / (f.h / 30.0);
      if (d < 1) f.blend(xx, y, {255, 246, 210}, 1 - d * d);
    }
}

// A gull: two wing arcs beating with the frame number.
void gull(Frame& f, double cx, double cy, double size, int t) {
  double beat = std::sin(t * 0.9) * 0.6;
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k <= 60; ++k) {
      double s = k / 60.0;
      double x = cx + side * s * size;
      double y = cy - std::sin(s * M_PI) * size * (0.25 + beat * 0.35) + s * s * size * beat * 0.4;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) f.blend((int)x + dx, (int)y + dy, {240, 240, 245}, 1);
    }
}

int clampByte(double v) { return v < 0 ? 0 : v > 255 ? 255 : (int)std::lround(v); }

std::string jpeg(const Frame& f) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = (JDIMENSION)f.w;
  c.image_height = (JDIMENSION)f.h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row((size_t)f.w * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < f.w; ++x) {
      const Rgb& p = f.px[(size_t)c.next_scanline * f.w + x];
      row[(size_t)x * 3] = (unsigned char)clampByte(p.r);
      row[(size_t)x * 3 + 1] = (unsigned char)clampByte(p.g);
      row[(size_t)x * 3 + 2] = (unsigned char)clampByte(p.b);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

void writePages(ogg_stream_state& s, std::string& out, bool flush) {
  ogg_page p;
  while ((flush ? ogg_stream_flush(&s, &p) : ogg_stream_pageout(&s, &p)) > 0) {
    out.append(reinterpret_cast<const char*>(p.header), (size_t)p.header_len);
    out.append(reinterpret_cast<const char*>(p.body), (size_t)p.body_len);
  }
}

// The movie: `count` frames of w x h (multiples of 16) at `fps`, Rec. 601 video range, 4:2:0.
std::string theora(int w, int h, int fps, int count) {
  th_info ti;
  th_info_init(&ti);
  ti.frame_width = ti.pic_width = (uint32_t)w;
  ti.frame_height = ti.pic_height = (uint32_t)h;
  ti.fps_numerator = (uint32_t)fps;
  ti.fps_denominator = 1;
  ti.aspect_numerator = ti.aspect_denominator = 1;
  ti.colorspace = TH_CS_ITU_REC_470M;
  ti.pixel_fmt = TH_PF_420;
  ti.quality = 40;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  th_info_clear(&ti);
  if (!enc) return "";
  std::string out;
  ogg_stream_state vs;
  ogg_stream_init(&vs, 1);
  th_comment tc;
  th_comment_init(&tc);
  ogg_packet op;
  bool first = true;
  while (th_encode_flushheader(enc, &tc, &op) > 0) {
    ogg_stream_packetin(&vs, &op);
    if (first) writePages(vs, out, true);  // the identification header alone on the first page
    first = false;
  }
  th_comment_clear(&tc);
  writePages(vs, out, true);
  std::vector<uint8_t> yp((size_t)w * h), up((size_t)w * h / 4), vp(up.size());
  for (int t = 0; t < count; ++t) {
    Frame f(w, h);
    nightSea(f, 0.62, t);
    lighthouse(f, w * 3 / 4, (int)(h * 0.62), 2 * M_PI * t / count);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb& p = f.at(x, y);
        double l = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
        yp[(size_t)y * w + x] = (uint8_t)clampByte(16 + l * 219 / 255);
      }
    for (int y = 0; y < h / 2; ++y)
      for (int x = 0; x < w / 2; ++x) {
        Rgb s{0, 0, 0};
        for (int k = 0; k < 4; ++k) {
          const Rgb& p = f.at(2 * x + (k & 1), 2 * y + (k >> 1));
          s = {s.r + p.r / 4, s.g + p.g / 4, s.b + p.b / 4};
        }
        double l = 0.299 * s.r + 0.587 * s.g + 0.114 * s.b;
        up[(size_t)y * (w / 2) + x] = (uint8_t)clampByte(128 + (s.b - l) / 1.772 * 224 / 255);
        vp[(size_t)y * (w / 2) + x] = (uint8_t)clampByte(128 + (s.r - l) / 1.402 * 224 / 255);
      }
    th_ycbcr_buffer buf;
    buf[0] = {w, h, w, yp.data()};
    buf[1] = {w / 2, h / 2, w / 2, up.data()};
    buf[2] = {w / 2, h / 2, w / 2, vp.data()};
    th_encode_ycbcr_in(enc, buf);
    while (th_encode_packetout(enc, t + 1 == count, &op) > 0) ogg_stream_packetin(&vs, &op);
    writePages(vs, out, false);
  }
  writePages(vs, out, true);
  th_encode_free(enc);
  ogg_stream_clear(&vs);
  return out;
}

int written = 0;

bool put(const std::filesystem::path& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == bytes) return true;
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  ++written;
  return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_media DEMO_FOLDER\n");
    return 2;
  }
  std::filesystem::path demo = argv[1];
  bool ok = true;
  // Four seconds of the beam's turn, 640 x 368 (the picture is stretched over the screen).
  std::string movie = theora(640, 368, 15, 60);
  ok = !movie.empty() && put(demo / "movies" / "lamp.ogv", movie) && ok;
  // The gull's flight: 30 frames (one second at the sequence's 30 frames a second), 640 x 360.
  for (int t = 0; t < 30; ++t) {
    Frame f(640, 360);
    nightSea(f, 0.7, t);
    gull(f, -60 + t * 25.0, 150 - t * 2.0, 50, t);
    char name[32];
    std::snprintf(name, sizeof name, "flight%02d.jpg", t + 1);
    ok = put(demo / "sequences" / name, jpeg(f)) && ok;
  }
  // The sea's glints: 16 frames that loop (the swell's phase comes round), 1280 x 720.
  for (int t = 0; t < 16; ++t) {
    Frame f(1280, 720);
    double turn = 2 * M_PI * t / 16;
    int hy = 430;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        if (y < hy) {
          f.at(x, y) = mix({12, 16, 44}, {46, 58, 104}, (double)y / hy);
        } else {
          double d = (double)(y - hy) / (720 - hy);
          Rgb c = mix({22, 36, 74}, {6, 10, 28}, d);
          double glint = std::sin(x * 0.03 + y * 0.5 + turn) * std::sin(x * 0.011 - y * 0.2 - turn);
          f.at(x, y) = mix(c, {200, 210, 240}, glint > 0.8 ? (glint - 0.8) * 3 * (1 - d) : 0);
        }
      }
    // The moon and its path on the water.
    for (int y = 60; y < 180; ++y)
      for (int x = 900; x < 1020; ++x) {
        double d = std::hypot(x - 960, y - 120) / 50;
        if (d < 1) f.blend(x, y, {245, 240, 215}, 1);
        else if (d < 1.2) f.blend(x, y, {245, 240, 215}, (1.2 - d) * 5 * 0.3);
      }
    for (int y = hy; y < 720; ++y) {
      double half = 20 + (y - hy) * 0.5;
      for (int x = (int)(960 - half); x < (int)(960 + half); ++x)
        if (std::sin(y * 0.7 + x * 0.05 + turn) > 0.3) f.blend(x, y, {240, 236, 200}, 0.35);
    }
    char name[32];
    std::snprintf(name, sizeof name, "wave%02d.jpg", t + 1);
    ok = put(demo / "sequences" / name, jpeg(f)) && ok;
  }
  if (!ok) {
    std::fprintf(stderr, "make_demo_media: could not write into %s\n", demo.string().c_str());
    return 1;
  }
  if (written > 0) std::printf("make_demo_media: %d files written\n", written);
  return 0;
}
