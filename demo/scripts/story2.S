; Part two: the lighthouse, the keeper Gen and his room (a click map), then the choice.
@TITLE 第二話　灯台の部屋
@BG bg_lighthouse,2
@SE steps
@SPR 1,#NANAA1,#GENA1
螺旋階段を上がると、小さな部屋の前に老人が立っていた。
@CV gen02
>ゲン
「よく来たな。」
>ナナ
「おじいちゃん、この人、昔ここで働いてた人のお孫さんなんだって。」
=
@SPR 500,-,#GENA2
>ゲン
「そうか……[W 400]あいつの孫か。目元がよく似とる。」
「まあ、中に入りなさい。茶でもいれよう。」
=
@SPR 1000,#NANAA1,#GENA1,#CATA
>
部屋の隅で、三毛猫が一匹、丸くなってこちらを見ていた。
>ナナ
「ミケっていうの。灯台の番猫なんだよ。」
=
@CLRS 1
>
@BG room_base,0
@MFADE 1500,rule_sweep
部屋の中は古い木の匂いがした。窓の外には、夜の海が広がっている。
ゲンさんは奥へ茶をいれに行った。少し、部屋を見てまわろう。
=
@LOOP F10=0
{
@CLICKMAP ROOM
{
<窓
!V3=V3+1
>
窓の外に、暗い海が広がっている。灯台の光が、波の上をゆっくり[C FE8]なでて[C FFF]いく。
@IF V3>=2 @CALL wind
=
<鍵
!F12=1
@SE bell
>
壁の釘に、古い真鍮の鍵がかかっている。[W 300]「[C FD6]灯室[C FFF]」と書かれた札がついていた。
鍵をそっと手に取った。
=
<手紙
!F10=1
@SE paper
>
机の上に、色あせた手紙が置いてあった。宛名は……祖父の名前だ。
=
}
}
@BG #ROOMNIGHTMOON,1500
@SPR 1000,#GENA1
@CV gen01
>ゲン
「灯りは、消しちゃならん。[W 300]あいつとの約束でな。」
「だが、わしの足ももう、あの階段はきつくなった。」
=
@SPR 1000,#NANAA3,#GENA1
@FACE #FNANA1
>ナナ
「……ねえ。今夜は、どうする？」
@FACE
:ASK
@SELECT
{
<鍵を持って、灯室へ上がる(F12=1)
!V4=1
<今夜は宿へ帰る
!V4=2
<CANCEL
>ナナ
「……迷ってる？[W 300]ゆっくりでいいよ。」
=
!V4=0
}
@IF V4=0 @GO ASK
@IF V4=1 @JMP end_light
@JMP end_home
