#RULE_VIEWER
; The viewer: a music room with the demo's one track.
:VIEW_0
{
}
:VIEW_1
{
TYPE:3
SET:0
}
