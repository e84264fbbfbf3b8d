// The script message channel: run-time problems of scripts and resources are reported here.
#pragma once

#include <string>

// Reports a message (CP932). It keeps nothing; with --log-script-errors it is printed to stderr.
void reportScriptError(const std::string& message);

// The script system's messages (CP932).
extern const char kMsgNoScript[];         // "スクリプト(%s)がない"
extern const char kMsgScriptPrefix[];     // "スクリプト" + name + "がない"
extern const char kMsgScriptSuffix[];
extern const char kMsgLabel[];            // "ラベル:" + name
extern const char kMsgBlockNest[];        // "ブロックネストエラー。停止します。"
extern const char kMsgReturnNest[];       // "ネストエラーでリターンできない"
extern const char kMsgAnimPrefix[];       // "ANIM:" + name + " がない"
extern const char kMsgAnimSuffix[];
extern const char kMsgVariableRange[];    // "変数範囲外エラー"
extern const char kMsgBadExpression[];    // "式がおかしい"
