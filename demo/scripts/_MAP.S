#RULE_MAP_OLD
; Click maps. The keeper's room: the base picture with the lamp off, the highlight taken from the
; same place in the picture with the lamp on. Regions (flag, x1, y1, x2, y2): the window, the key
; on its hook, the letter on the table; "*" fades the highlight out over 16 frames.
:ROOM
TYPE,0
GRA:ROOM_BASE,ROOM_LIT,137
*,120,90,460,390
*,530,150,610,260
0,740,400,900,460
