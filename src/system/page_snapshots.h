// Going back to a page: the game as it stood when each of the latest pages began, kept in memory
// as slot images (the save format, with an empty thumbnail, its zero runs packed), so that scene
// replay can return the game to a page it shows and the player can choose again. At most
// GOBACK_PAGES pages are kept (the settings store, default 100); a load lets them all go, and so
// does anything that empties the backlog (a new game, a recollection).
//
// The pages are known by their number in the backlog's count (gBacklogRecorded): a page's start
// is kept under the number the page gets when its text is recorded. System offers the request;
// core performs it as a load is performed: returnToRequestedPage, finishLoadedGame (script/),
// then finishPageReturn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first line of a page is about to be shown (the interpreter calls this with its position
// published). With keep, and while a normal game runs that could be saved now, the game is kept
// for going back to this page; in any case what an earlier start kept under the same number is
// let go, so a kept game is never taken for another page.
void notePageStart(bool keep);
// Whether the game can go back to the page at index i of the backlog lists.
bool pageSnapshotKept(int entry);
// Asks for the game to go back to the page at index i of the backlog lists; 0 asked, 1 nothing
// is kept for it.
int requestPageReturn(int entry);
// A request waits for core.
bool pageReturnRequested();
// Core's first half: the game of the requested page restored below the interpreter (the script
// position waits in the pending load, as after a load), the pages after it let go and the
// backlog's count set back to the page. 0 restored; 1 nothing requested, or refused (reported).
int returnToRequestedPage();
// Core's last half, after finishLoadedGame: S800..S851 as they were when the page began (the
// image holds what a save stores there).
void finishPageReturn();
// Lets every kept page go, and any request.
void clearPageSnapshots();
// Pages kept, and the bytes their images hold.
size_t pageSnapshotCount();
size_t pageSnapshotBytes();

// Zero runs of 16 bytes or more packed: pairs of a 32-bit little-endian count of bytes taken as
// they are, those bytes, and a 32-bit count of zero bytes.
std::string packZeroRuns(const std::string& bytes);
// Unpacks into exactly size bytes; 1 when the packed data does not give that.
int unpackZeroRuns(const std::string& packed, size_t size, std::string* out);
