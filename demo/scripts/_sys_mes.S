#RULE_ETC2
; Texts of the confirmation panels and the name entry.
CONFIRM_EXIT,灯台の夜を終わりますか？
CONFIRM_TITLE,タイトルへ戻りますか？
CONFIRM_LOAD,この記録から続けますか？
CONFIRM_DELETE,この記録を消しますか？
CONFIRM_OVERSAVE,上書きしますか？
CONFIRM_QS,Ｑセーブしました
CONFIRM_CHANGE_NAME,あなたの名前は？
