; Ending one: the light, lit together. The storm is a battle (mapctrl.S); won or lost, the story
; goes on to the lens, a movie of the turning light (movies/lamp.ogv) and the staff roll.
@SE steps
@BG #ROOMNIGHTLAMP,0
@MFADE 1200,rule_sweep
>$0
「僕が上がります。祖父の代わりに。」
@SPR 1000,#GENA2
>ゲン
「……そうか。なら、頼む。」
=
@CLS
@CLRS 1000
@BG bg_lighthouse,1800
>
階段を上るたびに、足元で古い鉄がかすかに鳴る。
[W 300]百と十二段。祖父も、この段を数えたのだろうか。
鍵を回すと、灯室の扉は思ったより軽く開いた。
=
@CLS
; Track 2 is heard here first: E20 unlocks it in the viewers' jukebox (_view.S).
@MUSIC 2
!E20=1
@SHAKE 1,8,30
その瞬間、海から嵐が吹きつけてきた。[W 300]窓が鳴り、火がゆれる。
灯りを守らなければ。
=
@CLS
; The battle: V100 is 1 when won, 2 when lost; both go on.
@MAP STORM
@IF V100=1
{
>
嵐の雲が裂けて、月がのぞいた。[W 300]灯りは守られた。
=
}
@ELSE
{
>
嵐に押し戻された。[W 300]それでも、ゲンさんが後ろから支えてくれた。
>ゲン
「一人で背負うな。灯りは、二人でともすもんだ。」
=
}
@CLS
@BG ev_lamp,1800
>
大きなレンズの中心に、[C FE8]小さな火[C FFF]をともす。[W 500]光が海の向こうまで伸びていった。
=
@CLS
; A movie as the background, played once; UNTIL waits for its end, which stays on the screen.
; (movies/lamp.ogv, which the kit stores as LAMP; either file name finds it.)
@WIN_CLOSE 300
@BG_ANIM !lamp.ogv,500
@UNTIL
@WIN_OPEN 300
@SPR 1000,#NANAA2
@CV nana04
>ナナ
「ありがとう、$0。また来てね。」
「今度は、おじいちゃんの話、もっと聞かせてあげる。」
=
@CLS
>
[F 1]灯台の夜[F 0]　――　おわり
!E1=1
=
@CLS
; The staff roll (docs/staff-roll.md): lines centred on x 640, over two crossfading backgrounds;
; the lines move a pixel a frame and a command runs every 720 x 10 / 166 frames, so lines stand 44
; pixels apart; "　" is a blank line (CLS only keeps the lint's page count).
@SEOFF
@CLRS 2
@WIN_CLOSE 500
@BG S000,1000
@ROLLMODE 1,640,720,44
@BG bg_harbor
ZOLT デモ「灯台の夜」
　
脚本　　ZOLT の開発者たち
絵　　　tools/demo/make_pictures.py
@CLS
音　　　espeak-ng と sox
映像　　libtheora と libjpeg
　
@BG bg_title
出演
@CLS
ナナ　　ゲン　　ミケ
そして　$0
　
遊んでくれて、ありがとう。
@CLS
　
　
　
　
@CLS
　
　
　
　
@CLS
　
　
　
@ROLLMODE 0
@MUSIC -20
@SLEEP 500
@JMP stitle
