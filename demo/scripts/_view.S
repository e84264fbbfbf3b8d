#RULE_VIEWER
; The viewers: 1 the gallery of the pictures seen, 2 the scene replay of the endings reached,
; 3 the music room. The tabs at the top switch between them; every viewer carries a jukebox over
; the tracks heard (track 2 is locked until E20, set where the story first plays it).
:VIEW_0
{
M1:720,16,840,60
M2:860,16,1020,60
M3:1040,16,1200,60
TRACKS:420,660,VW_TRACK1,VW_TRACK2
TR_LIMITED:2,20
TR_PREV:48,652,96,700
PLAY:112,652,208,700
STOP:224,652,320,700
TR_NEXT:336,652,384,700
}
; The gallery: five slots of 320 x 180; each entry is its thumbnail, then the picture it shows.
; A picture counts as seen once the story has shown it as a background.
:VIEW_1
{
TYPE:0
GRA:VW_CG1,VW_CG2
SET:1
THM_SIZE:320,180
1:80,120
2:480,120
3:880,120
4:80,380
5:480,380
EXIT:1112,652,1232,700
PLATE:VW_PLATE
CAPTION:880,440,0,0
}
{
1:TH_DUSK,BG_DUSK
2:TH_HARBOR,BG_HARBOR
3:TH_LIGHTHOUSE,BG_LIGHTHOUSE
4:TH_ROOM,ROOM_BASE
5:TH_LAMP,EV_LAMP
}
; Scene replay: flag, script, caption, thumbnail. An ending's E flag unlocks its entry; the replay
; ends with the script's JMP back to the title, or with the window menu's "回想終了".
:VIEW_2
{
TYPE:1
GRA:VW_SCN1,VW_SCN2
SET:1
THM_SIZE:320,180
1:160,200
2:800,200
EXIT:1112,652,1232,700
PLATE:VW_PLATE
CAPTION:160,440,0,0
}
{
1:2,END_HOME,港の灯,TH_HARBOR
2:1,END_LIGHT,灯台の夜,TH_LAMP
}
; The music room: slot k plays track k.
:VIEW_3
{
TYPE:3
GRA:VW_MUS1,VW_MUS2
SET:1
THM_SIZE:520,80
1:380,200
2:380,320
EXIT:1112,652,1232,700
}
{
}
