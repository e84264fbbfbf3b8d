; The title: title mode 1 (no keys, wheel or backlog), the title picture, music and the menu.
@TITLEMODE 1
@BG bg_title,1000
@MUSIC 1
@SELECT
{
<物語をはじめる
@SE bell
<おわる
@EXITGAME
}
@JMP story1
