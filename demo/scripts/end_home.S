; Ending two: back to the inn; the light goes on without us. The sea under the window is a
; background animation (BG_ANIM of sequences/wave01.jpg ...), looping until the next background.
@CLRS 1000
@BG bg_harbor,2000
>$0
「今夜は帰ります。また明日、来てもいいですか。」
@SPR 1000,#NANAA2
>ナナ
「うん。待ってる。」
=
@CLS
@CLRS 1000
>
宿へ戻る坂道の途中で、振り返った。
岬の先で、灯台の光がゆっくりと回っている。[W 400]一晩も休まずに。
祖父の手紙を、明日はゲンさんに読んでもらおう。
=
@CLS
@BG_ANIM wave,1500
宿の窓からも、灯台の光が見えた。[W 300]ゆっくりと、[C FE8]一定の間をおいて[C FFF]。
まるで、誰かに「おやすみ」と言っているみたいだった。
=
@CLS
[F 1]港の灯[F 0]　――　おわり
!E2=1
@SEOFF
@MUSIC -20
@WIN_CLOSE 500
@SLEEP 1000
@JMP stitle
