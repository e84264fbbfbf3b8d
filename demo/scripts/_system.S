#RULE_ETC
; System screens: sliders filled in steps of 4 pixels, a dark list backlog.
VOLUME_KNOB,4
BLOG_DARK,0,0,32,200
BLOG_EXIT,1140,660,1260,700
