#RULE_ETC
; The selection tree (SELTREE): chapters (●), their scene groups (○) and scenes (・), each shown
; once the story has set its E flag. Fields: flag, x, y, label, then the next level's background
; (chapters and groups) or the script to replay, its picture and the picture's place (scenes).
; The backgrounds and their _ONM, _CLICK and _MASK companions, CP01 and the exit button ST_EXIT
; are drawn by tools/demo/make_pictures.py.
EXIT:1112,652,1232,700
DESC1:20,20,24
DESC2:20,20,24
DESC3:20,20,22
●31,440,200,灯台の夜,ST_CH1
○31,440,160,第一話　港の灯,ST_GR1
・31,20,140,港の灯,STORY1,TH_DUSK,60,210
○32,440,260,第二話　灯台の部屋,ST_GR1
・32,20,140,灯台の部屋,STORY2,TH_ROOM,60,210
・1,440,140,灯台の夜,END_LIGHT,TH_LAMP,480,210
・2,860,140,港の灯,END_HOME,TH_HARBOR,900,210
