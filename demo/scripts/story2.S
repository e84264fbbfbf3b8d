; Part two: the lighthouse, the keeper Gen and his room (a click map), then the choice.
@TITLE 第二話　灯台の部屋
!E32=1
@SPR 1000,#NANAA1
>
岬への道は、思っていたより急だった。
[W 300]振り返ると、港の明かりがずいぶん小さく見える。
ナナは慣れた足取りで、暗い坂道をすいすい上っていく。
>ナナ
「もうすぐだよ。ほら、灯台の下に明かりがついてる。」
=
@CLS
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
@CLS
@SPR 500,-,#GENA2
@FACE face_gen1,0
>ゲン
「そうか……[W 400]あいつの孫か。目元がよく似とる。」
「まあ、中に入りなさい。茶でもいれよう。」
=
@CLS
@FACE
@SPR 1000,#NANAA1,#GENA1,#CATA
>
部屋の隅で、三毛猫が一匹、丸くなってこちらを見ていた。
>ナナ
「ミケっていうの。灯台の番猫なんだよ。」
=
@CLS
>ゲン
「あいつとわしは、若いころ二人でこの灯台を守っておった。」
「嵐の晩には、交代で一晩じゅうレンズを磨いたもんだ。
[W 300]塩がつくと、光が曇るからな。」
=
@CLS
「ある年、あいつは町を出て行った。[W 300]家族ができて、
[~やま]山の向こうで働くことになったんだ。」
「出て行く前の晩、あいつは言った。
いつか必ず、もう一度ここの灯りをともしに来る、とな。」
=
@CLS
>$0
「……祖父は、去年の冬に亡くなりました。」
>ゲン
「そうか。[W 500]そうか……。」
>
ゲンさんは帽子を取って、しばらく窓の外の海を見ていた。
=
@CLS
>
@BG room_base,0
@MFADE 1500,rule_sweep
部屋の中は古い木の匂いがした。窓の外には、夜の海が広がっている。
ゲンさんは奥へ茶をいれに行った。少し、部屋を見てまわろう。
=
@CLS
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
@CLS
<鍵
!F12=1
@SE bell
>
壁の釘に、古い真鍮の鍵がかかっている。[W 300]「[C FD6]灯室[C FFF]」と書かれた札がついていた。
鍵をそっと手に取った。
=
@CLS
<手紙
!F10=1
@SE paper
>
机の上に、色あせた手紙が置いてあった。宛名は……祖父の名前だ。
=
@CLS
}
}
>
手紙を開くと、見覚えのある祖父の字が並んでいた。
[C DEF]『ゲンへ。約束の晩に行けそうにない。すまん。』[C FFF]
[C DEF]『いつか孫がそっちへ行ったら、灯りのことを頼む。[C FFF]
[C DEF]　あいつはきっと、海が好きになる。』[C FFF]
=
@CLS
; A knock, then the name entry (SETNAME, the text of _sys_mes.S's CONFIRM_CHANGE_NAME) for
; the player's name $0, shown from here on wherever a line says $0.
@SE knock
@BG #ROOMNIGHTMOON,1500
顔を上げると、ゲンさんが湯のみを二つ持って、入り口に立っていた。
@SPR 1000,#GENA1
>ゲン
「そういえば、まだ名前を聞いとらんかったな。」
=
@CLS
@SETNAME ,0
>$0
「$0です。」
>ゲン
「$0か。いい名だ。」
=
@CLS
@CV gen01
>ゲン
「灯りは、消しちゃならん。[W 300]あいつとの約束でな。」
「だが、わしの足ももう、あの階段はきつくなった。」
=
@CLS
@SPR 1000,#NANAA3,#GENA1
@CV nana03
>ナナ
「おじいちゃんの手紙、見つけたの。」
=
@CLS
@FACE #FNANA1
; A manpu on Nana (sprite slot 0): a drop of sweat, until the sprites change.
@MANPU SWEAT,0
>ナナ
「……ねえ。今夜は、どうする？」
:ASK
@SELECT
{
<鍵を持って、灯室へ上がる(F12=1)
!V4=1
<今夜は宿へ帰る
!V4=2
<CANCEL
@FACE face_nana3
>ナナ
「……迷ってる？[W 300]ゆっくりでいいよ。」
=
@CLS
!V4=0
}
@IF V4=0 @GO ASK
@FACE
@IF V4=1 @JMP end_light
@JMP end_home
