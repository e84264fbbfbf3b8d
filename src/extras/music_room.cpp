// The music room's tracks and the music controls every viewer may carry.
#include "extras/viewer_screen.h"
#include "sound/channels.h"

void playViewerTrack(int k) {
  gViewer.currentTrack = k;
  playMusic(k);
}

// Music room: NEXT and PREV over the slots. Others: TR_NEXT and TR_PREV over the unlocked
// tracks, searching once round the list at most; with every track locked nothing changes.
void viewerNextTrack(int step) {
  ViewerScreen& v = gViewer;
  if (v.def.type == 3) {
    int count = v.def.slotCount;
    if (count <= 0) return;
    int k = v.currentTrack + step;
    if (k > count) k = 1;
    if (k < 1) k = count;
    playViewerTrack(k);
    return;
  }
  int count = (int)v.def.tracks.size();  // tracks 1..count
  if (count <= 0) return;
  int k = v.currentTrack;
  for (int tries = 0; tries < count; ++tries) {
    k += step;
    if (k > count) k = 1;
    if (k < 1) k = count;
    if (!trackLocked(v.def, k)) {
      playViewerTrack(k);
      return;
    }
  }
}

void viewerMusicButton(int button) {
  ViewerScreen& v = gViewer;
  int state = musicState();
  switch (button) {
    case kBtnPause:
      if (state == 1) pauseSound();
      else if (state == 2) resumeSound();
      break;
    case kBtnPlay:
      if (state == 0) playViewerTrack(v.currentTrack > 0 ? v.currentTrack : 1);
      else if (state == 1) playMusic(0);
      else resumeSound();
      break;
    case kBtnStop: playMusic(0); break;
    case kBtnTrPrev: if (v.def.type != 3) viewerNextTrack(-1); break;
    case kBtnTrNext: if (v.def.type != 3) viewerNextTrack(1); break;
    default: break;
  }
}
