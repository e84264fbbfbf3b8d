/*
 * Builds a whole Ogg Theora movie in memory, with a Vorbis tone beside it when a frequency is
 * given. The codecs turn pictures and samples into packets, one Ogg stream state per codec gathers
 * packets into pages, and the page helpers append those to strings. The headers of both streams
 * must come first, so they go to a string of their own, and the data pages are joined on at the
 * end.
 */
#include "support/ogv_encoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

namespace {

void writePage(std::string& out, const ogg_page& p) {
  out.append(reinterpret_cast<const char*>(p.header), (size_t)p.header_len);
  out.append(reinterpret_cast<const char*>(p.body), (size_t)p.body_len);
}

// Forces out the waiting packets even when they do not fill a page. It is used where a page has to
// end: after headers and at the end of a stream.
void flushAll(ogg_stream_state& s, std::string& out) {
  ogg_page p;
  while (ogg_stream_flush(&s, &p) > 0) writePage(out, p);
}

// Takes only the pages libogg considers full and leaves the rest in the stream, so a flushAll must
// follow the last call.
void pagesOut(ogg_stream_state& s, std::string& out) {
  ogg_page p;
  while (ogg_stream_pageout(&s, &p) > 0) writePage(out, p);
}

int clampByte(double v) { return v < 0 ? 0 : v > 255 ? 255 : (int)std::lround(v); }

}  // namespace

// Luma is scaled to 16..235 and chroma to 16..240 around 128. White gives 235, 128, 128; 0xFF0000
// gives 81, 90, 240.
void rgbToYcbcr(uint32_t rgb, int* y, int* cb, int* cr) {
  double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  double yy = 0.299 * r + 0.587 * g + 0.114 * b;
  *y = clampByte(16 + yy * 219 / 255);
  *cb = clampByte(128 + (b - yy) / 1.772 * 224 / 255);
  *cr = clampByte(128 + (r - yy) / 1.402 * 224 / 255);
}

std::string encodeOgv(const OgvSpec& spec) {
  th_info ti;
  th_info_init(&ti);
  // Theora frames are whole 16-pixel blocks, so the size is rounded up: picX 4 and width 70 make
  // 74, then 80. The picture rectangle keeps the exact size.
  ti.frame_width = (uint32_t)((spec.picX + spec.width + 15) & ~15);
  ti.frame_height = (uint32_t)((spec.picY + spec.height + 15) & ~15);
  ti.pic_width = (uint32_t)spec.width;
  ti.pic_height = (uint32_t)spec.height;
  ti.pic_x = (uint32_t)spec.picX;
  ti.pic_y = (uint32_t)spec.picY;
  ti.fps_numerator = (uint32_t)spec.fpsNumerator;
  ti.fps_denominator = (uint32_t)spec.fpsDenominator;
  ti.aspect_numerator = ti.aspect_denominator = 1;
  ti.colorspace = (th_colorspace)spec.colourSpace;
  ti.pixel_fmt = (th_pixel_fmt)spec.pixelFormat;
  // The top of Theora's 0 to 63 scale; a zero bitrate makes the encoder follow this quality
  // instead of a rate.
  ti.quality = 63;
  ti.target_bitrate = 0;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  th_info_clear(&ti);
  if (!enc) return "";

  std::string out, videoRest, audioRest;
  ogg_stream_state vs, as;
  ogg_stream_init(&vs, 1001);
  th_comment tc;
  th_comment_init(&tc);
  ogg_packet op;
  bool first = true;
  while (th_encode_flushheader(enc, &tc, &op) > 0) {
    ogg_stream_packetin(&vs, &op);
    if (first) {
      flushAll(vs, out);  // the first page holds only the identification header
      first = false;
    }
  }
  th_comment_clear(&tc);

  vorbis_info vi;
  vorbis_dsp_state vd;
  vorbis_block vb;
  bool sound = spec.toneHz > 0;
  if (sound) {
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 2, 48000, 0.5f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&as, 2002);
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&as, &h1);
    // Goes out while the later Theora headers still wait in vs, because Ogg wants each stream's
    // opening page ahead of all other pages.
    flushAll(as, out);
    ogg_stream_packetin(&as, &h2);
    ogg_stream_packetin(&as, &h3);
    vorbis_comment_clear(&vc);
  }
  flushAll(vs, out);
  if (sound) flushAll(as, out);

  // Pictures.
  int fw = (spec.picX + spec.width + 15) & ~15, fh = (spec.picY + spec.height + 15) & ~15;
  // Shifts that halve the chroma planes: 4:2:0 in both directions, 4:2:2 in width only, 4:4:4 in
  // neither. Frame sizes are multiples of 16, so nothing is lost in the shift.
  int cxs = spec.pixelFormat == 3 ? 0 : 1, cys = spec.pixelFormat == 0 ? 1 : 0;
  std::vector<uint8_t> yp((size_t)fw * fh), up((size_t)(fw >> cxs) * (fh >> cys)), vp(up.size());
  for (size_t i = 0; i < spec.frames.size(); ++i) {
    int y, cb, cr;
    rgbToYcbcr(spec.frames[i], &y, &cb, &cr);
    std::memset(yp.data(), y, yp.size());
    std::memset(up.data(), cb, up.size());
    std::memset(vp.data(), cr, vp.size());
    if (spec.pattern) {
      // Seeded from the frame number, so every run makes the same picture. The top two bits add 0
      // to 3, which keeps luma within 16..146.
      uint32_t noise = 12345u + (uint32_t)i;
      for (int yy = 0; yy < fh; ++yy)
        for (int xx = 0; xx < fw; ++xx) {
          noise = noise * 1103515245u + 12345u;
          yp[(size_t)yy * fw + xx] = (uint8_t)(16 + ((xx + 2 * yy + 4 * (int)i) & 127) + (noise >> 30));
        }
      int cw = fw >> cxs, ch = fh >> cys;
      for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx) {
          up[(size_t)yy * cw + xx] = (uint8_t)(64 + ((xx + (int)i) & 127));
          vp[(size_t)yy * cw + xx] = (uint8_t)(64 + ((yy + (int)i) & 127));
        }
    }
    th_ycbcr_buffer buf;
    buf[0] = {fw, fh, fw, yp.data()};
    buf[1] = {fw >> cxs, fh >> cys, fw >> cxs, up.data()};
    buf[2] = {fw >> cxs, fh >> cys, fw >> cxs, vp.data()};
    // The packets are drained after each frame. The flag passed below is true only for the last
    // index, which marks the final packet as the end of the stream.
    th_encode_ycbcr_in(enc, buf);
    while (th_encode_packetout(enc, i + 1 == spec.frames.size(), &op) > 0) ogg_stream_packetin(&vs, &op);
    pagesOut(vs, videoRest);
  }
  flushAll(vs, videoRest);
  th_encode_free(enc);
  ogg_stream_clear(&vs);

  if (sound) {
    const int rate = 48000;
    long total = (long)(spec.toneSeconds * rate);
    // Half a second is 24000 samples: 23 blocks of 1024 and one of 448. The sine uses at + i, so
    // its phase runs on across blocks.
    for (long at = 0; at < total;) {
      long n = std::min<long>(1024, total - at);
      float** b = vorbis_analysis_buffer(&vd, (int)n);
      for (long i = 0; i < n; ++i) {
        float v = (float)(spec.toneAmplitude / 32768.0 * std::sin(2 * M_PI * spec.toneHz * (double)(at + i) / rate));
        b[0][i] = b[1][i] = v;
      }
      vorbis_analysis_wrote(&vd, (int)n);
      at += n;
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&as, &op);
      }
    }
    // Zero samples tell Vorbis that the input has ended; the loop after it collects the blocks
    // still held back and the end mark.
    vorbis_analysis_wrote(&vd, 0);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&as, &op);
    }
    pagesOut(as, audioRest);
    flushAll(as, audioRest);
    ogg_stream_clear(&as);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_info_clear(&vi);
  }
  // The two streams one after the other: every reader here takes each stream by its serial.
  return out + videoRest + audioRest;
}
