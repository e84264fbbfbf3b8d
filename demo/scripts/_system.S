#RULE_ETC
; System screens: sliders filled in steps of 4 pixels, a dark list backlog.
VOLUME_KNOB,4
BLOG_DARK,0,0,32,200
BLOG_EXIT,1140,660,1260,700
; Window buttons: three pictures each (sys_qbNNa, b, c), placed by game.ini's quickButtonX/Y.
QB_TYPE,0
; The side menu: the pointer at the screen's right edge slides it in at (1080, 100), its picture
; reaching that edge (it closes when the pointer leaves the picture); its buttons,
; relative to the picture sidem_base (200 x 520), are drawn by tools/demo/make_pictures.py.
SIDE_MENU,1264,100,1280,620
SIDE_POS,1080,100
SDB_SAVE,12,12,188,54
SDB_LOAD,12,62,188,104
SDB_QSV,12,112,188,154
SDB_QLD,12,162,188,204
SDB_BLOG,12,212,188,254
SDB_AUTO,12,262,188,304
SDB_SKIP,12,312,188,354
SDB_CFG,12,362,188,404
SDB_TITLE,12,412,188,454
SDB_CLOSE,12,462,188,504
