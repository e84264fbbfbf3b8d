; A gust from the sea, called from several places.
@SE wind
>
岬から、冷たい風が吹きおろしてきた。[U]
@RETURN
