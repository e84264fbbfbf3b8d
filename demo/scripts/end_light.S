; Ending one: the light, lit together.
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
階段を上るたびに、足元で古い鉄がかすかに鳴る。[W 300]百と十二段。祖父も、この段を数えたのだろうか。
鍵を回すと、灯室の扉は思ったより軽く開いた。
大きなレンズの中心に、[C FE8]小さな火[C FFF]をともす。[W 500]光が海の向こうまで伸びていった。
=
@CLS
@SPR 1000,#NANAA2
@CV nana04
>ナナ
「ありがとう。また来てね。」
「今度は、おじいちゃんの話、もっと聞かせてあげる。」
=
@CLS
>
[F 1]灯台の夜[F 0]　――　おわり
!E1=1
@SEOFF
@MUSIC -20
@CLRS 2
@WIN_CLOSE 500
@SLEEP 1000
@JMP stitle
