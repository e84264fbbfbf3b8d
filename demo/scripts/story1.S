; Part one: the harbour at dusk and at night. Nana, the keeper's granddaughter.
; The game has started: the menus offer save, load and the settings, and "ゲーム終了" is enabled.
@SAVECTRL 0
@TITLEMODE 0
; E31 opens the first chapter of the selection tree (seltree.S).
!E31=1
@TITLE 第一話　港の灯
@MUSIC -30
@BG bg_dusk,1500
@SELOOP waves,1
@WIN_OPEN 300
最終のバスを降りると、[C FDA]潮の匂い[C FFF]がした。
岬の先に、白い[~とうだい]灯台が夕日を背にして立っている。
\
祖父の古い手紙に書かれていた町。[W 400]子どものころ、一度だけ来たことがある。
=
@CLS
@SE bell
港の方から、夕方の鐘が聞こえてきた。
@UNTIL SE
; A picture sequence over the whole screen (sequences/flight01.jpg ...): a gull, one second.
@ANIM flight
@CALL wind
@SPR 1,#NANAA1
@CV nana01
>ナナ
「こんばんは。灯台へようこそ。」
>$0
「えっ……僕のこと、知ってるの？」
=
@CLS
@SPR 300,#NANAA2
>ナナ
「知らない。でも、このバスで来る人はたいてい灯台を見に来るから。」
「わたしはナナ。灯台守のおじいちゃんと暮らしてるの。」
=
@CLS
@SE steps
>
ナナと並んで、港沿いの道を歩いた。漁船が何艘も、波に揺られて静かにきしんでいる。
>ナナ
「この町、夏はにぎやかなんだよ。でも今はほら、猫と漁師さんしかいない。」
>$0
「静かでいいところだね。」
>ナナ
「うん。[W 300]静かすぎて、ときどき海の音しか聞こえなくなるけどね。」
=
@CLS
>
ナナは岬の方を指さした。
[W 300]日が沈みかけて、空が少しずつ[C 9BF]群青色[C FFF]に変わっていく。
@BG bg_harbor,5
@SPR 1,#NANAA1
; An object script (_object.S): a gull crossing the night sky in sprite slot 4.
@OBJECT GULL,4
夜になった港には、ぽつぽつと明かりがともりはじめた。
魚市場の屋根の向こうで、一定の間をおいて、白い光がすっと空をなでていく。
=
@CLS
@MUSIC 1
>ナナ
[cv nana02]「ねえ、あの光、見える？」
>$0
「岬の先の……灯台の光？」
@FACE #FNANA2
>ナナ
「うん。[W 300]おじいちゃんが毎晩ともしてるの。[~ろくじゅうねん]六十年、一晩も休まずに。」
@FACE
=
@CLS
!V2=V2+1
@IF V2>=1 @SE paper
>$0
ポケットの中で、祖父の手紙がかさりと鳴った。
「僕の祖父も、昔この灯台で働いていたらしいんだ。」
@SPR 800,#NANAA3
>ナナ
「……そうなんだ。」
ナナは少しだけ黙って、それから顔を上げた。
=
@CLS
>$0
「手紙には、『灯りを頼む』ってだけ書いてあった。
何のことか、ずっとわからなくて。」
>ナナ
「灯りを……頼む。」
ナナはその言葉を、口の中で何度か転がしているようだった。
=
@CLS
@SPR 1000,#NANAA2
>ナナ
「だったら、おじいちゃんに会っていって。きっと喜ぶから。」
>
@SEOFF 1
@CLRS 1000
@JMP story2
