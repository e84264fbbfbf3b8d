#RULE_ETC
; The battle of the good ending (@MAP STORM, docs/battle.md): the keeper's grandson holds the
; light against the storm. Click the attack button as the gauge fills; the result is in V100.
:KARVEN
HP,100
GUARD_TIME,100
CHG_MAX,100
CHG,8,1
ATK_POW,10,20,30,40,30
COMBO_POS,120,660
COMBO,10,15,20,0
:STORM
BG,BT_STORM
CHR_L,BT_KEEPER,0
CHR_R,BT_STORM_C,0
HP,80
POW,5,10
NAME,嵐
ATK_MULTI,10,20
ATK_DELAY,500,400
ATK_COL,$FF8040,$80C0FF
ATK_ANIM,BOLT,BOLT
SEQ,1,2,0
