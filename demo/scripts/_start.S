; Start-up runs _start; the title is the script stitle, which "タイトルへ戻る" starts too.
@JMP stitle
