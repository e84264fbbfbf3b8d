; The demo's start script.
@TITLE 灯台の夜
>ナナ
「ようこそ。ここは灯台の見える港町。」
「今夜は、少しだけ不思議な話をしましょう。」
=
@END
