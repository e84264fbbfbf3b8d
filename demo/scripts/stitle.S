; The title: title mode 1 (no keys, wheel or backlog), the title picture, music and the menu.
; Every entry but the first opens a screen and comes back here: LOAD 0 the load screen, VIEWER
; the viewers of _view (gallery, scene replay, music room), SELTREE the tree of seltree, CONFIG
; the settings; EXITGAME asks before the game ends ("いいえ" comes back too).
@TITLEMODE 1
@BG bg_title,1000
@MUSIC 1
!V1=0
@LOOP V1=0
{
@SELECT
{
<物語をはじめる
!V1=1
<つづきから
@LOAD 0
<ギャラリー・回想
@VIEWER 1
<音楽室
@VIEWER 3
<選択肢ツリー
@SELTREE
<設定
@CONFIG
<おわる
@EXITGAME
}
}
@SE bell
@JMP story1
