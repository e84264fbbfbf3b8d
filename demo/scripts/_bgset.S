#RULE_BG
; Background sets: the keeper's room with moonlight through the window, or with the lamp's glow.
PREFIX:ROOM,ROOM_
{
BODY:NIGHT,BASE,0,0
PARTS:MOON,MOON,110,100
PARTS:LAMP,GLOW,790,160
}
#END
