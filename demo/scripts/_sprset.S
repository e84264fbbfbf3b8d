#RULE_SPR
; Sprite sets: "#" + prefix + body + face, e.g. #NANAA2 is Nana's body with her smile.
; Faces lie over the body at (140, 140), where the head is drawn.
PREFIX:NANA,NANA_
{
BODY:A,BODY,0,0
FACE:1,F1,140,140
FACE:2,F2,140,140
FACE:3,F3,140,140
}
PREFIX:GEN,GEN_
{
BODY:A,BODY,0,0
FACE:1,F1,140,140
FACE:2,F2,140,140
}
; The cat has no faces: a hand-written set.
#CATA
CAT_BODY
; Window faces as sets: line 1 is the face picture and its offset.
#FNANA1
FACE_NANA1,0,0
#FNANA2
FACE_NANA2,0,0
#END
