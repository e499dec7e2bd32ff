<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="es">
<context>
    <name>BatchText</name>
    <message>
        <source>no se puede escribir «%1»</source>
        <translation>cannot write &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se sobrescribe la entrada con la imagen «%1»</source>
        <translation>refusing to overwrite the input with frame &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 necesita un valor</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--lang toma es o en, no «%1»</source>
        <translation>--lang takes es or en, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>método desconocido «%1»</source>
        <translation>unknown method &apos;%1&apos;</translation>
    </message>
    <message>
        <source>opción desconocida «%1»</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>se esperaban ENTRADA y SALIDA.bmp</source>
        <translation>expected INPUT and OUTPUT.bmp</translation>
    </message>
    <message>
        <source>un nombre de fichero está vacío</source>
        <translation>a file name is empty</translation>
    </message>
    <message>
        <source>SALIDA nombra el fichero de entrada «%1», que nunca se sobrescribe</source>
        <translation>OUTPUT names the input file &apos;%1&apos;; it is never overwritten</translation>
    </message>
    <message>
        <source>no se puede crear la carpeta de imágenes «%1»</source>
        <translation>cannot create the frames folder &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se puede empezar: faltan memoria o hilos</source>
        <translation>cannot start the run: out of memory or threads</translation>
    </message>
    <message>
        <source>no hay memoria suficiente</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>no se puede escribir una animación: %1</source>
        <translation>cannot write an animation: %1</translation>
    </message>
    <message>
        <source>--out-dir necesita al menos una ENTRADA</source>
        <translation>--out-dir needs at least one INPUT</translation>
    </message>
    <message>
        <source>--frames toma una ENTRADA y una SALIDA, no --out-dir</source>
        <translation>--frames takes one INPUT and OUTPUT, not --out-dir</translation>
    </message>
    <message>
        <source>-j y --skip-existing van con --out-dir</source>
        <translation>-j and --skip-existing go with --out-dir</translation>
    </message>
    <message>
        <source>--animation necesita un nombre de fichero</source>
        <translation>--animation needs a file name</translation>
    </message>
    <message>
        <source>--fps toma un número entero de 1 a 50, no «%1»</source>
        <translation>--fps takes a whole number from 1 to 50, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--max-frames toma un número entero de al menos 2, no «%1»</source>
        <translation>--max-frames takes a whole number of at least 2, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--explain toma X,Y o X,Y,K en números enteros, no «%1»</source>
        <translation>--explain takes X,Y or X,Y,K in whole numbers, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 necesita una carpeta</source>
        <translation>%1 needs a folder</translation>
    </message>
    <message>
        <source>%1 toma un número entero de 1 a %2, no «%3»</source>
        <translation>%1 takes a whole number from 1 to %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>--threshold toma un número entero de -255 a 255 u otsu, no «%1»</source>
        <translation>--threshold takes a whole number from -255 to 255 or otsu, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 escribe un PNG: su nombre debe acabar en .png</source>
        <translation>%1 writes a PNG: its name must end in .png</translation>
    </message>
    <message>
        <source>--explain necesita un método distinto de none</source>
        <translation>--explain needs a method other than none</translation>
    </message>
    <message>
        <source>--animation necesita un método distinto de none</source>
        <translation>--animation needs a method other than none</translation>
    </message>
    <message>
        <source>--explain, --animation, --overlay y --compare toman una ENTRADA y una SALIDA, no --out-dir</source>
        <translation>--explain, --animation, --overlay and --compare take one INPUT and OUTPUT, not --out-dir</translation>
    </message>
    <message>
        <source>no se puede escribir «%1»: SALIDA debe acabar en .bmp o .png</source>
        <translation>cannot write &apos;%1&apos;: OUTPUT must end in .bmp or .png</translation>
    </message>
    <message>
        <source>«%1» nombra el fichero de entrada, que nunca se sobrescribe</source>
        <translation>&apos;%1&apos; names the input file; it is never overwritten</translation>
    </message>
    <message>
        <source>no se puede dibujar la superposición «%1»</source>
        <translation>cannot draw the overlay &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no hay imagen en la que comparar los métodos</source>
        <translation>no image to compare the methods on</translation>
    </message>
    <message>
        <source>no se pueden aplicar los métodos a la vez: faltan memoria o hilos</source>
        <translation>cannot run the methods side by side: out of memory or threads</translation>
    </message>
    <message>
        <source>no se puede dibujar la hoja «%1»</source>
        <translation>cannot draw the sheet &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no hay imágenes</source>
        <translation>no frames</translation>
    </message>
    <message>
        <source>%1 ficheros: %2 escritos, %3 omitidos, %4 fallidos</source>
        <translation>%1 files: %2 written, %3 skipped, %4 failed</translation>
    </message>
    <message>
        <source>las ENTRADAS «%1» y «%2» escribirían las dos «%3»</source>
        <translation>INPUTs &apos;%1&apos; and &apos;%2&apos; would both write &apos;%3&apos;</translation>
    </message>
    <message>
        <source>no se puede crear la carpeta de salida «%1»</source>
        <translation>cannot create the output folder &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--explain: el píxel %1,%2 queda fuera de la imagen de %3 x %4</source>
        <translation>--explain: pixel %1,%2 lies outside the %3 x %4 image</translation>
    </message>
    <message>
        <source>--explain: la imagen %1 va más allá de la última de la ejecución, %2</source>
        <translation>--explain: frame %1 is beyond the run&apos;s last frame, %2</translation>
    </message>
    <message>
        <source>--explain: la ejecución no se detuvo en la imagen %1</source>
        <translation>--explain: the run never paused at frame %1</translation>
    </message>
    <message>
        <source>--explain: no hay memoria suficiente</source>
        <translation>--explain: out of memory</translation>
    </message>
    <message>
        <source>--explain: no hay método que explique el píxel</source>
        <translation>--explain: no method to explain the pixel</translation>
    </message>
    <message>
        <source>--analysis con --out-dir toma csv, json o graphml, no «%1»</source>
        <translation>--analysis with --out-dir takes csv, json or graphml, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--analysis escribe un fichero .csv, .json o .graphml, no «%1»</source>
        <translation>--analysis writes a .csv, .json or .graphml file, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se puede escribir «%1»: su carpeta no existe o no admite escritura</source>
        <translation>cannot write &apos;%1&apos;: its folder does not exist or cannot be written</translation>
    </message>
    <message>
        <source>no se puede escribir el análisis «%1»</source>
        <translation>cannot write the analysis &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se pueden asegurar en disco los ficheros de «%1»</source>
        <translation>cannot make the files in &apos;%1&apos; safe on disk</translation>
    </message>
    <message>
        <source>--prune toma una longitud en píxeles mayor que 0, no «%1»</source>
        <translation>--prune takes a length in pixels above 0, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--prune necesita un método distinto de none</source>
        <translation>--prune needs a method other than none</translation>
    </message>
    <message>
        <source>Pruebe «ostrelo-batch --help» para ver todas las opciones.</source>
        <translation>Try &apos;ostrelo-batch --help&apos; for every option.</translation>
    </message>
    <message>
        <source>no se puede abrir «%1»: %2</source>
        <translation>cannot open &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>--animation escribe un GIF: su nombre debe acabar en .gif</source>
        <translation>--animation writes a GIF: its name must end in .gif</translation>
    </message>
    <message>
        <source>no se puede escribir «%1»: %2</source>
        <translation>cannot write &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>permiso denegado</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>la carpeta no existe</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>una parte de la ruta no es una carpeta</source>
        <translation>part of the path is not a folder</translation>
    </message>
    <message>
        <source>es una carpeta</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>no queda espacio en el disco</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>se ha agotado la cuota de disco</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>el sistema de archivos es de solo lectura</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>el nombre es demasiado largo</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>el fichero sería demasiado grande</source>
        <translation>the file would be too large</translation>
    </message>
    <message>
        <source>error de entrada/salida</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>quien leía de la tubería la ha cerrado</source>
        <translation>the reader closed the pipe</translation>
    </message>
    <message>
        <source>es un socket</source>
        <translation>it is a socket</translation>
    </message>
    <message>
        <source>ningún programa lee de la tubería</source>
        <translation>no program is reading from the pipe</translation>
    </message>
    <message>
        <source>es un dispositivo de bloques, que nunca se sobrescribe</source>
        <translation>it is a block device, which is never written over</translation>
    </message>
    <message>
        <source>--reconstruction escribe un BMP o un PNG: su nombre debe acabar en .bmp o .png</source>
        <translation>--reconstruction writes a BMP or a PNG: its name must end in .bmp or .png</translation>
    </message>
    <message>
        <source>--reconstruction necesita morphological o un eje central: un adelgazamiento no guarda distancias de las que reconstruir la forma</source>
        <translation>--reconstruction needs morphological or a medial axis: a thinning keeps no distances to rebuild the shape from</translation>
    </message>
    <message>
        <source>--reconstruction toma una ENTRADA y una SALIDA, no --out-dir</source>
        <translation>--reconstruction takes one INPUT and OUTPUT, not --out-dir</translation>
    </message>
    <message>
        <source>Uso: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L]
                   [--explain X,Y[,K]] [--animation FICHERO.gif [--fps N] [--max-frames N]]
                   [--overlay FICHERO.png] [--compare HOJA.png] [--analysis FICHERO]
                   [--prune L] [--reconstruction FICHERO] ENTRADA SALIDA.bmp
     ostrelo-batch [--method M] [--threshold T] [--stats] [--lang L] --out-dir DIR [-j N]
                   [--skip-existing] [--analysis csv|json|graphml] ENTRADA...

Pasa ENTRADA a blanco y negro con el umbral, le aplica un método de esqueleto hasta
el final y escribe la imagen final en SALIDA como BMP de 8 bits. ENTRADA puede ser
cualquier imagen: un BMP de 8 bits conserva sus colores; PNG, JPEG, GIF, TIFF, WebP,
otros BMP y el resto de lo que Qt lee pasan a gris, (B + 2G + R) / 4, con las partes
transparentes sobre blanco.

  --method M     none | %1
                 (por omisión stentiford); none solo aplica el umbral
  --threshold T  número entero de -255 a 255 (por omisión 1): los píxeles cuyo color
                 tiene al menos T de brillo pasan a fondo; con T negativo, los
                 píxeles más oscuros que -T son el fondo. otsu: el umbral de Otsu de
                 los niveles de gris de cada imagen, los píxeles oscuros son el objeto
                 (--stats lo muestra)
  --frames DIR   escribe además cada imagen que muestra el método como
                 DIR/frame-000001.bmp, ...
  --stats        escribe una línea JSON con las cifras de la ejecución (una por ENTRADA):
                 method, width, height, threshold, publishes, object_before,
                 object_after, seconds y, en los métodos de adelgazamiento,
                 marked_per_frame (los píxeles que marca cada paso)
  --lang L       es (español) o en (inglés); por omisión, el idioma elegido en la
                 ventana de Ostrelo
  --out-dir DIR  procesa cada ENTRADA y escribe DIR/NOMBRE.bmp, donde NOMBRE es el
                 nombre del fichero de ENTRADA sin su última extensión: fotos/gato.png
                 da DIR/gato.bmp. Se rechazan dos ENTRADAS con el mismo NOMBRE. Sigue
                 tras un fichero que falla y termina con un resumen en la salida de
                 errores
  -j N, --jobs N procesa N ficheros a la vez (por omisión: los núcleos que puede usar)
  --skip-existing  con --out-dir, deja en paz cada ENTRADA cuyo DIR/NOMBRE.bmp ya
                 existe, para repetir un trabajo interrumpido
  --explain X,Y[,K]
                 escribe un objeto JSON que explica por qué el píxel de la columna X,
                 fila Y (desde 0) de la imagen K se va o se queda; la imagen 0 es la
                 umbralizada, la K la que muestra el paso K, la última si falta K.
                 Campos: x, y, frame, value (0 objeto, 50 marcado, 255 fondo, si no
                 gris), neighbours (los ocho valores desde N en sentido horario, null
                 fuera de la imagen), tests (los del propio método, cada uno {name,
                 value, holds}) y verdict (en español; en el adelgazamiento, lo que el
                 paso siguiente hace con el píxel); el eje central añade distance (sin
                 escalar), count y nearest (los píxeles de borde más cercanos a igual
                 distancia, como [x, y]) y local_maximum; el esqueleto morfológico, k
                 (la erosión del paso), depth (las erosiones que resiste) y skeleton_k
                 (la k que lo añade al esqueleto, null si ninguna)
  --animation FICHERO.gif
                 escribe además la ejecución como GIF animado en bucle: cada imagen es
                 la que --frames escribe para ese paso, la última durante 2 s; --stats
                 da entonces el paso de cada imagen en animation_frames
  --fps N        imágenes por segundo de la animación, de 1 a 50 (por omisión 10)
  --max-frames N exactamente N imágenes como mucho, al menos 2 (por omisión 300). Una
                 ejecución más larga conserva la primera y la última imagen y los dos
                 lados de cada cambio de etapa (el eje central: borde, distancias,
                 esqueleto), y completa las N con la imagen central de cada uno de unos
                 tramos iguales de las demás; si no caben todas, entra antes la primera
                 imagen de cada etapa que la anterior a ella
  --overlay FICHERO.png
                 escribe además los píxeles de objeto de la imagen final en rojo sobre
                 la imagen original aclarada: cada nivel de gris g (su luminancia) como
                 128 + g/2
  --compare HOJA.png
                 aplica además todos los métodos a la imagen umbralizada, a la vez en
                 hilos propios, y escribe sus resultados en una hoja con el tiempo, los
                 pasos y los píxeles de objeto que deja cada método; con --stats, antes
                 una línea JSON por método (method, seconds, steps, object_after)
  --analysis FICHERO
                 escribe además el análisis del esqueleto final (sus píxeles de objeto):
                 una fila por rama en .csv, resumen y ramas en .json, o el grafo de
                 extremos, uniones, píxeles aislados y ciclos en .graphml, según la
                 extensión; con --out-dir, csv, json o graphml escribe DIR/NOMBRE.EXT;
                 --stats añade el resumen en analysis (ver README)
  --prune L      al acabar el método, poda las ramas de extremo a unión más cortas
                 que L píxeles (un número mayor que 0), la más corta primero: un paso
                 por rama y uno más con el resultado, que --frames y --animation
                 incluyen; --analysis analiza el esqueleto podado y --stats añade
                 pruned_branches (ver README); con --explain, de la última imagen del
                 método en adelante el veredicto es el de la poda, p. ej. «rama de
                 3,41 px &lt; 10: se poda»
  --reconstruction FICHERO
                 escribe además la forma reconstruida desde el esqueleto (.bmp o .png):
                 en negro lo recuperado, en rojo el objeto que no se recupera. Solo con
                 morphological (recupera el objeto exacto) y los ejes centrales (la unión
                 de los discos de los píxeles del esqueleto); --stats añade recovered, la
                 parte del objeto recuperada, de 0 a 1
  --help         escribe este texto y termina

En un terminal, la salida de errores muestra una barra de progreso.
Estado de salida: 0 éxito, 1 entrada ilegible o salida que no se puede escribir (con
--out-dir: algún fichero falló), 2 mal uso.
</source>
        <translation>Usage: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L]
                     [--explain X,Y[,K]] [--animation FILE.gif [--fps N] [--max-frames N]]
                     [--overlay FILE.png] [--compare SHEET.png] [--analysis FILE]
                     [--prune L] [--reconstruction FILE] INPUT OUTPUT.bmp
       ostrelo-batch [--method M] [--threshold T] [--stats] [--lang L] --out-dir DIR [-j N]
                     [--skip-existing] [--analysis csv|json|graphml] INPUT...

Thresholds INPUT to black and white, runs a skeleton method on it to its end and
writes the final image to OUTPUT as an 8-bit BMP. INPUT is any picture: an 8-bit
BMP keeps its own colours; PNG, JPEG, GIF, TIFF, WebP, other BMP files and the
rest of what Qt reads become grey, (B + 2G + R) / 4, transparent parts on white.

  --method M     none | %1
                 (default stentiford); none only thresholds
  --threshold T  whole number from -255 to 255 (default 1): pixels whose colour is
                 at least T bright become background; a negative T makes pixels
                 darker than -T the background. otsu: Otsu&apos;s threshold of each
                 picture&apos;s grey levels, dark pixels the object (--stats shows it)
  --frames DIR   also write every image the method shows as DIR/frame-000001.bmp, ...
  --stats        print one JSON line with the run&apos;s figures (one per INPUT):
                 method, width, height, threshold, publishes, object_before,
                 object_after, seconds, and for the thinning methods
                 marked_per_frame (the pixels each step marks)
  --lang L       es (Spanish) or en (English); by default, the language chosen in
                 Ostrelo&apos;s window
  --out-dir DIR  run every INPUT and write DIR/NAME.bmp, NAME being the INPUT&apos;s
                 file name without its last extension: photos/cat.png gives
                 DIR/cat.bmp. Two INPUTs of one NAME are refused. Goes on past a
                 file that fails and ends with a summary on standard error
  -j N, --jobs N run N files at a time (default: the cores this process may use)
  --skip-existing  with --out-dir, leave every INPUT whose DIR/NAME.bmp exists
                 alone, so an interrupted job can be run again
  --explain X,Y[,K]
                 print one JSON object on why the pixel at column X, row Y (from 0)
                 of frame K goes or stays; frame 0 is the thresholded image, frame K
                 what step K shows, the last frame without K. Fields: x, y, frame,
                 value (0 object, 50 marked, 255 background, else grey), neighbours
                 (the eight values from N clockwise, null outside the image), tests
                 (the method&apos;s own, each {name, value, holds}) and verdict (Spanish;
                 for thinning, what the next step does to the pixel); the medial
                 axis adds distance (unscaled), count and nearest (the equidistant
                 nearest border pixels as [x, y]) and local_maximum
  --animation FILE.gif
                 also write the run as an animated GIF that loops: each frame is the
                 image --frames writes for that step, the last one shown for 2 s;
                 --stats then lists the step of each frame in animation_frames
  --fps N        frames a second of the animation, 1 to 50 (default 10)
  --max-frames N at most N frames, never more, at least 2 (default 300). A longer run
                 keeps the first and last frames and both sides of every change of
                 stage (the medial axis: border, distances, skeleton), and fills the
                 rest of the N with the middle frame of each of equal slices of the
                 others; when not all fit, each stage&apos;s first frame goes in before
                 the frame ahead of it
  --overlay FILE.png
                 also write the final image&apos;s object pixels in red over the picture,
                 shown pale: each grey level g (its luminance) as 128 + g/2
  --compare SHEET.png
                 also run every method on the thresholded image, side by side on
                 threads of their own, and write their results as one sheet with each
                 method&apos;s time, steps and object pixels left; with --stats, one JSON
                 line per method first (method, seconds, steps, object_after)
  --analysis FILE
                 also write the analysis of the final skeleton (its object pixels):
                 one row per branch in .csv, summary and branches in .json, or the
                 graph of ends, junctions, isolated pixels and cycles in .graphml, by
                 the extension; with --out-dir, csv, json or graphml writes
                 DIR/NAME.EXT; --stats adds the summary as analysis (see README)
  --prune L      once the method ends, prune the end-to-junction branches shorter
                 than L pixels (a number above 0), the shortest first: one step per
                 branch and one more with the result, which --frames and --animation
                 include; --analysis analyses the pruned skeleton and --stats adds
                 pruned_branches (see README); with --explain, from the method&apos;s last
                 frame on the verdict is the pruning&apos;s, e.g. &quot;branch of 3.41 px &lt; 10:
                 pruned&quot;
  --reconstruction FILE
                 also write the shape rebuilt from the skeleton (.bmp or .png): what
                 is rebuilt in black, the object not rebuilt in red. Only with
                 morphological (which rebuilds the exact object) and the medial axes
                 (the union of the disks of the skeleton pixels); --stats adds
                 recovered, the share of the object rebuilt, from 0 to 1
  --help         print this text and exit

A progress bar shows on standard error when it is a terminal.
Exit status: 0 success, 1 unreadable input or unwritable output (with --out-dir:
any file failed), 2 bad usage.
</translation>
    </message>
</context>
<context>
    <name>CompareSheet</name>
    <message>
        <source>%1 s · %2 pasos · %3 píxeles</source>
        <translation>%1 s · %2 steps · %3 pixels</translation>
    </message>
</context>
<context>
    <name>Methods</name>
    <message>
        <source>Stentiford</source>
        <translation>Stentiford</translation>
    </message>
    <message>
        <source>4-vecindad</source>
        <translation>4-neighbourhood</translation>
    </message>
    <message>
        <source>Eje Central 4-vecindad</source>
        <translation>Medial axis, 4-neighbourhood</translation>
    </message>
    <message>
        <source>8-vecindad</source>
        <translation>8-neighbourhood</translation>
    </message>
    <message>
        <source>Eje Central 8-vecindad</source>
        <translation>Medial axis, 8-neighbourhood</translation>
    </message>
    <message>
        <source>Euclídeo</source>
        <translation>Euclidean</translation>
    </message>
    <message>
        <source>Eje Central Euclídeo</source>
        <translation>Medial axis, Euclidean</translation>
    </message>
    <message>
        <source>Zhang Suen</source>
        <translation>Zhang Suen</translation>
    </message>
    <message>
        <source>Guo-Hall</source>
        <translation>Guo-Hall</translation>
    </message>
    <message>
        <source>Esqueleto morfológico</source>
        <translation>Morphological skeleton</translation>
    </message>
</context>
<context>
    <name>PictureReader</name>
    <message>
        <source>No es un fichero BMP de 8 bpp, o está comprimido.</source>
        <translation>Not an 8-bpp BMP file, or it is compressed.</translation>
    </message>
    <message>
        <source>No es una imagen en un formato que Ostrelo sepa leer.</source>
        <translation>Not a picture in a format Ostrelo can read.</translation>
    </message>
    <message>
        <source>El fichero no existe.</source>
        <translation>The file does not exist.</translation>
    </message>
    <message>
        <source>No es un fichero normal (es una carpeta, una tubería o un dispositivo).</source>
        <translation>Not a regular file (it is a folder, a pipe or a device).</translation>
    </message>
    <message>
        <source>No se puede leer el fichero.</source>
        <translation>The file cannot be read.</translation>
    </message>
    <message>
        <source>El fichero está vacío.</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <source>La imagen está dañada o incompleta.</source>
        <translation>The picture is damaged or incomplete.</translation>
    </message>
    <message>
        <source>No hay memoria suficiente para abrir la imagen.</source>
        <translation>Not enough memory to open the picture.</translation>
    </message>
    <message>
        <source>La imagen es demasiado grande: %1 × %2 píxeles; Ostrelo abre imágenes de hasta %3 píxeles (8192 × 8192).</source>
        <translation>The picture is too large: %1 × %2 pixels; Ostrelo opens pictures of up to %3 pixels (8192 × 8192).</translation>
    </message>
</context>
<context>
    <name>RunControl</name>
    <message>
        <source>Fin del algoritmo</source>
        <translation>End of the algorithm</translation>
    </message>
    <message>
        <source>Algoritmo detenido</source>
        <translation>Algorithm stopped</translation>
    </message>
</context>
<context>
    <name>StateLook</name>
    <message>
        <source>Seleccione BMP a cargar.</source>
        <translation>Select a BMP to load.</translation>
    </message>
    <message>
        <source>Archivo BMP cargado.</source>
        <translation>BMP file loaded.</translation>
    </message>
    <message>
        <source>No es un fichero BMP de 8 bpp, o está comprimido.</source>
        <translation>Not an 8-bpp BMP file, or it is compressed.</translation>
    </message>
    <message>
        <source>&lt;&lt; Algoritmo iniciado. &gt;&gt;</source>
        <translation>&lt;&lt; Algorithm started. &gt;&gt;</translation>
    </message>
    <message>
        <source>Algoritmo finalizado.</source>
        <translation>Algorithm finished.</translation>
    </message>
    <message>
        <source>Algoritmo detenido.</source>
        <translation>Algorithm stopped.</translation>
    </message>
    <message>
        <source>Memoria insuficiente: el algoritmo se ha interrumpido.</source>
        <translation>Not enough memory: the algorithm was cut short.</translation>
    </message>
    <message>
        <source>Imagen cargada.</source>
        <translation>Picture loaded.</translation>
    </message>
</context>
<context>
    <name>Web</name>
    <message>
        <source>Exportar animación</source>
        <translation>Export animation</translation>
    </message>
    <message>
        <source>Exportando la animación: %1 de %2 imágenes…</source>
        <translation>Exporting the animation: %1 of %2 images…</translation>
    </message>
    <message>
        <source>Animación exportada: %1</source>
        <translation>Animation exported: %1</translation>
    </message>
    <message>
        <source>No se puede exportar la animación: %1</source>
        <translation>Cannot export the animation: %1</translation>
    </message>
    <message>
        <source>&lt;&lt; Algoritmo iniciado. &gt;&gt;</source>
        <translation>&lt;&lt; Algorithm started. &gt;&gt;</translation>
    </message>
    <message>
        <source>Abrir imagen…</source>
        <translation>Open picture…</translation>
    </message>
    <message>
        <source>Algoritmo finalizado.</source>
        <translation>Algorithm finished.</translation>
    </message>
    <message>
        <source>Archivo BMP cargado.</source>
        <translation>BMP file loaded.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Avance rápido</source>
        <translation>Fast forward</translation>
    </message>
    <message>
        <source>Calculando… paso %1</source>
        <translation>Computing… step %1</translation>
    </message>
    <message>
        <source>Cargando «%1»…</source>
        <translation>Loading &apos;%1&apos;…</translation>
    </message>
    <message>
        <source>Copiar enlace</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Distancia (sin escalar)</source>
        <translation>Distance (unscaled)</translation>
    </message>
    <message>
        <source>Eje central euclídeo de una mancha, hasta el final</source>
        <translation>Euclidean medial axis of a blob, to the end</translation>
    </message>
    <message>
        <source>El mismo anillo con Stentiford: cuatro pasos</source>
        <translation>The same ring with Stentiford: four steps</translation>
    </message>
    <message>
        <source>En pausa en el paso %1.</source>
        <translation>Paused at step %1.</translation>
    </message>
    <message>
        <source>Enlace copiado: %1</source>
        <translation>Link copied: %1</translation>
    </message>
    <message>
        <source>Este navegador no puede ejecutar Ostrelo: hacen falta WebAssembly e hilos, y la página debe servirse aislada entre orígenes.</source>
        <translation>This browser cannot run Ostrelo: it needs WebAssembly with threads, and the page must be served cross-origin isolated.</translation>
    </message>
    <message>
        <source>Guardar imagen</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>Idioma / Language</source>
        <translation>Idioma / Language</translation>
    </message>
    <message>
        <source>Imagen cargada.</source>
        <translation>Picture loaded.</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>La imagen nunca sale de su navegador: todo se calcula en este equipo.</source>
        <translation>The picture never leaves your browser: everything is computed on this computer.</translation>
    </message>
    <message>
        <source>Lecciones</source>
        <translation>Lessons</translation>
    </message>
    <message>
        <source>Método</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>No se puede leer «%1»: este navegador no lo reconoce como imagen.</source>
        <translation>Cannot read &apos;%1&apos;: this browser does not recognise it as a picture.</translation>
    </message>
    <message>
        <source>No se puede leer «%1»: no es un fichero BMP de 8 bpp, o está comprimido o dañado.</source>
        <translation>Cannot read &apos;%1&apos;: it is not an 8 bpp BMP file, or it is compressed or damaged.</translation>
    </message>
    <message>
        <source>No se puede traer la imagen de «%1»: %2</source>
        <translation>Cannot fetch the picture from &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Ostrelo es software libre bajo la licencia BSD de 3 cláusulas.</source>
        <translation>Ostrelo is free software under the BSD 3-Clause licence.</translation>
    </message>
    <message>
        <source>Ostrelo: el esqueleto de una imagen, paso a paso</source>
        <translation>Ostrelo: the skeleton of a picture, step by step</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Paso</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Paso %1 de %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Paso atrás</source>
        <translation>Step back</translation>
    </message>
    <message>
        <source>Paso mostrado</source>
        <translation>Step shown</translation>
    </message>
    <message>
        <source>Pruebas del método</source>
        <translation>The method&apos;s tests</translation>
    </message>
    <message>
        <source>Pulse sobre un píxel de la imagen para saber por qué se queda o se va.</source>
        <translation>Click a pixel of the picture to learn why it stays or goes.</translation>
    </message>
    <message>
        <source>Píxel %1, %2 · paso %3</source>
        <translation>Pixel %1, %2 · step %3</translation>
    </message>
    <message>
        <source>Píxeles de borde más cercanos</source>
        <translation>Nearest border pixels</translation>
    </message>
    <message>
        <source>Reiniciar</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Seleccione una imagen a cargar.</source>
        <translation>Select a picture to load.</translation>
    </message>
    <message>
        <source>Teclas: F3 paso, Mayús+F3 paso atrás, F4 avance rápido, F10 parar, F12 reiniciar, + y − zoom; en la imagen, las flechas llevan el inspector de píxel en píxel.</source>
        <translation>Keys: F3 step, Shift+F3 step back, F4 fast forward, F10 stop, F12 restart, + and − zoom; on the picture, the arrows move the inspector from pixel to pixel.</translation>
    </message>
    <message>
        <source>Umbral</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Umbral automático: el de Otsu para los grises de la imagen</source>
        <translation>Automatic threshold: Otsu&apos;s for the image&apos;s grey levels</translation>
    </message>
    <message>
        <source>Un anillo con Zhang Suen, hasta el final</source>
        <translation>A ring with Zhang Suen, to the end</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Vecinos desde N en sentido horario</source>
        <translation>Neighbours from N, clockwise</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>o suelte una imagen sobre la página</source>
        <translation>or drop a picture on the page</translation>
    </message>
    <message>
        <source>sí</source>
        <translation>yes</translation>
    </message>
</context>
<context>
    <name>ostrelo::CAboutDialog</name>
    <message>
        <source>Acerca de Ostrelo</source>
        <translation>About Ostrelo</translation>
    </message>
    <message>
        <source>MÉTODOS PARA EL CÁLCULO DEL
ESQUELETO DE UNA IMAGEN</source>
        <translation>METHODS FOR COMPUTING THE
SKELETON OF AN IMAGE</translation>
    </message>
    <message>
        <source>Versión 1.0 --- Enero, 2004</source>
        <translation>Version 1.0 --- January, 2004</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ostrelo %1. Software libre bajo la licencia BSD de 3 cláusulas.
Copyright (c) 2026, the Ostrelo authors</source>
        <translation>Ostrelo %1. Free software under the BSD 3-Clause licence.
Copyright (c) 2026, the Ostrelo authors</translation>
    </message>
</context>
<context>
    <name>ostrelo::CAnalysisDock</name>
    <message>
        <source>extremo–extremo</source>
        <translation>end–end</translation>
    </message>
    <message>
        <source>extremo–unión</source>
        <translation>end–junction</translation>
    </message>
    <message>
        <source>unión–unión</source>
        <translation>junction–junction</translation>
    </message>
    <message>
        <source>ciclo</source>
        <translation>cycle</translation>
    </message>
    <message>
        <source>Exportar el análisis</source>
        <translation>Export the analysis</translation>
    </message>
    <message>
        <source>Tabla CSV (*.csv)</source>
        <translation>CSV table (*.csv)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Grafo GraphML (*.graphml)</source>
        <translation>GraphML graph (*.graphml)</translation>
    </message>
    <message>
        <source>Análisis del esqueleto</source>
        <translation>Skeleton analysis</translation>
    </message>
    <message>
        <source>Rama</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Longitud</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>Euclídea</source>
        <translation>Euclidean</translation>
    </message>
    <message>
        <source>Píxeles</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>Anchura media</source>
        <translation>Mean width</translation>
    </message>
    <message>
        <source>Anchura mín.</source>
        <translation>Min. width</translation>
    </message>
    <message>
        <source>Anchura máx.</source>
        <translation>Max. width</translation>
    </message>
    <message>
        <source>Extremo 1</source>
        <translation>End 1</translation>
    </message>
    <message>
        <source>Extremo 2</source>
        <translation>End 2</translation>
    </message>
    <message>
        <source>Colorear por anchura</source>
        <translation>Colour by width</translation>
    </message>
    <message>
        <source>extremo</source>
        <translation>end</translation>
    </message>
    <message>
        <source>unión</source>
        <translation>junction</translation>
    </message>
    <message>
        <source>píxel aislado</source>
        <translation>isolated pixel</translation>
    </message>
    <message>
        <source>rama extremo–extremo</source>
        <translation>end–end branch</translation>
    </message>
    <message>
        <source>rama extremo–unión</source>
        <translation>end–junction branch</translation>
    </message>
    <message>
        <source>rama unión–unión</source>
        <translation>junction–junction branch</translation>
    </message>
    <message>
        <source>Exportar...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Guarda la tabla de ramas en CSV, JSON o GraphML</source>
        <translation>Saves the table of branches as CSV, JSON or GraphML</translation>
    </message>
</context>
<context>
    <name>ostrelo::CAnalysisView</name>
    <message>
        <source>&amp;Análisis del esqueleto</source>
        <translation>Skeleton &amp;analysis</translation>
    </message>
    <message>
        <source>Muestra u oculta el análisis del esqueleto: ramas, extremos y uniones</source>
        <translation>Shows or hides the skeleton&apos;s analysis: branches, ends and junctions</translation>
    </message>
    <message>
        <source>Se analiza el esqueleto cuando la ejecución está en pausa o ha terminado.</source>
        <translation>The skeleton is analysed when the run is paused or has ended.</translation>
    </message>
    <message>
        <source>Abra una imagen y ejecute un método.</source>
        <translation>Open a picture and run a method.</translation>
    </message>
    <message>
        <source>La imagen muestra distancias, no un esqueleto.</source>
        <translation>The image shows distances, not a skeleton.</translation>
    </message>
    <message>
        <source>Píxeles del esqueleto: %1 · componentes: %2 · ciclos: %3
Extremos: %4 · uniones: %5 (%6 píxeles) · aislados: %7
Ramas: %8 · longitud total: %9 px</source>
        <translation>Skeleton pixels: %1 · components: %2 · loops: %3
Ends: %4 · junctions: %5 (%6 pixels) · isolated: %7
Branches: %8 · total length: %9 px</translation>
    </message>
    <message>
        <source>Anchura media de cada rama: %1 px … %2 px</source>
        <translation>Mean width of each branch: %1 px … %2 px</translation>
    </message>
    <message>
        <source>Sin anchuras: la imagen no tiene fondo.</source>
        <translation>No widths: the picture has no background.</translation>
    </message>
    <message>
        <source>No hay análisis que exportar: abra una imagen y ejecute un método.</source>
        <translation>There is no analysis to export: open a picture and run a method.</translation>
    </message>
    <message>
        <source>No se ha exportado %1: el nombre debe acabar en .csv, .json o .graphml.</source>
        <translation>%1 was not exported: the name must end in .csv, .json or .graphml.</translation>
    </message>
    <message>
        <source>Análisis guardado en %1.</source>
        <translation>Analysis saved to %1.</translation>
    </message>
    <message>
        <source>No se ha podido guardar el análisis en %1.</source>
        <translation>The analysis could not be saved to %1.</translation>
    </message>
    <message>
        <source>El análisis es del esqueleto: del último paso del método y de los pasos de la poda.</source>
        <translation>The analysis is of the skeleton: the method&apos;s last step and the pruning&apos;s steps.</translation>
    </message>
</context>
<context>
    <name>ostrelo::CAnimationExport</name>
    <message>
        <source>Exportando la animación...</source>
        <translation>Exporting the animation...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exportar animación</source>
        <translation>Export animation</translation>
    </message>
    <message>
        <source>Exportación cancelada: no se ha escrito ningún fichero.</source>
        <translation>Export cancelled: no file was written.</translation>
    </message>
    <message>
        <source>No se ha podido exportar la animación.</source>
        <translation>The animation could not be exported.</translation>
    </message>
    <message>
        <source>No se ha podido guardar la animación en %1.</source>
        <translation>The animation could not be saved to %1.</translation>
    </message>
    <message>
        <source>Animación guardada en %1 (1 fotograma).</source>
        <translation>Animation saved to %1 (1 frame).</translation>
    </message>
    <message>
        <source>Animación guardada en %1 (%2 fotogramas).</source>
        <translation>Animation saved to %1 (%2 frames).</translation>
    </message>
</context>
<context>
    <name>ostrelo::CChartDock</name>
    <message>
        <source>Gráfica</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Sin pasos</source>
        <translation>No steps</translation>
    </message>
    <message>
        <source>Píxeles por paso</source>
        <translation>Pixels per step</translation>
    </message>
    <message>
        <source>Marcados en el paso</source>
        <translation>Marked in the step</translation>
    </message>
    <message>
        <source>Píxeles de objeto que quedan</source>
        <translation>Object pixels left</translation>
    </message>
    <message>
        <source>Paso mostrado</source>
        <translation>Step shown</translation>
    </message>
    <message>
        <source>Paso</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Marcados</source>
        <translation>Marked</translation>
    </message>
    <message>
        <source>Objeto</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Distancias medidas</source>
        <translation>Distances measured</translation>
    </message>
    <message>
        <source>Píxeles medidos</source>
        <translation>Pixels measured</translation>
    </message>
    <message>
        <source>Píxeles</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>Píxeles por distancia</source>
        <translation>Pixels per distance</translation>
    </message>
    <message>
        <source>Distancia</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Poda</source>
        <translation>Pruning</translation>
    </message>
    <message>
        <source>Longitud total (px)</source>
        <translation>Total length (px)</translation>
    </message>
    <message>
        <source>Ramas</source>
        <translation>Branches</translation>
    </message>
    <message>
        <source>Ramas podadas</source>
        <translation>Branches pruned</translation>
    </message>
    <message>
        <source>Longitud</source>
        <translation>Length</translation>
    </message>
</context>
<context>
    <name>ostrelo::CCompareDialog</name>
    <message>
        <source>Comparar métodos</source>
        <translation>Compare methods</translation>
    </message>
    <message>
        <source>Diferencia entre</source>
        <translation>Difference between</translation>
    </message>
    <message>
        <source>y</source>
        <translation>and</translation>
    </message>
    <message>
        <source>en los dos</source>
        <translation>in both</translation>
    </message>
    <message>
        <source>solo en el primero</source>
        <translation>only in the first</translation>
    </message>
    <message>
        <source>solo en el segundo</source>
        <translation>only in the second</translation>
    </message>
    <message>
        <source>Calculando todos los métodos...</source>
        <translation>Computing every method...</translation>
    </message>
    <message>
        <source>No se han podido comparar los métodos: falta memoria.</source>
        <translation>The methods could not be compared: out of memory.</translation>
    </message>
    <message>
        <source>Todos los métodos sobre la imagen umbralizada, %1 x %2 píxeles.</source>
        <translation>Every method on the thresholded image, %1 x %2 pixels.</translation>
    </message>
    <message>
        <source>&amp;Guardar...</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <source>&amp;Cerrar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Guardar la comparación</source>
        <translation>Save the comparison</translation>
    </message>
    <message>
        <source>comparacion.png</source>
        <translation>comparison.png</translation>
    </message>
    <message>
        <source>Imagen PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Comparación guardada en %1.</source>
        <translation>Comparison saved in %1.</translation>
    </message>
    <message>
        <source>No se ha podido guardar la comparación en %1.</source>
        <translation>Could not save the comparison in %1.</translation>
    </message>
</context>
<context>
    <name>ostrelo::CHelpDialog</name>
    <message>
        <source>Stentiford</source>
        <translation>Stentiford</translation>
    </message>
    <message>
        <source>Eje central 4-vecindad</source>
        <translation>Medial axis, 4-neighbourhood</translation>
    </message>
    <message>
        <source>Eje central 8-vecindad</source>
        <translation>Medial axis, 8-neighbourhood</translation>
    </message>
    <message>
        <source>Eje central euclídeo</source>
        <translation>Medial axis, Euclidean</translation>
    </message>
    <message>
        <source>Zhang Suen</source>
        <translation>Zhang Suen</translation>
    </message>
    <message>
        <source>No se encuentra esta página de ayuda.</source>
        <translation>This help page cannot be found.</translation>
    </message>
    <message>
        <source>Ayuda: los métodos</source>
        <translation>Help: the methods</translation>
    </message>
    <message>
        <source>Guo-Hall</source>
        <translation>Guo-Hall</translation>
    </message>
    <message>
        <source>Esqueleto morfológico</source>
        <translation>Morphological skeleton</translation>
    </message>
</context>
<context>
    <name>ostrelo::CHistoryDock</name>
    <message>
        <source>Sin pasos</source>
        <translation>No steps</translation>
    </message>
    <message>
        <source>Paso %1 de %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source> (el más reciente)</source>
        <translation> (the newest)</translation>
    </message>
    <message>
        <source>Historia</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Paso 000000 de 000000 · distancias (el más reciente)</source>
        <translation>Step 000000 of 000000 · distances (the newest)</translation>
    </message>
    <message>
        <source>borde</source>
        <translation>border</translation>
    </message>
    <message>
        <source>distancias</source>
        <translation>distances</translation>
    </message>
    <message>
        <source>esqueleto</source>
        <translation>skeleton</translation>
    </message>
    <message>
        <source>poda</source>
        <translation>pruning</translation>
    </message>
    <message>
        <source>detenido</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>erosión %1</source>
        <translation>erosion %1</translation>
    </message>
</context>
<context>
    <name>ostrelo::CImageView</name>
    <message>
        <source>No se puede mostrar la imagen: no hay memoria suficiente.</source>
        <translation>The image cannot be shown: not enough memory.</translation>
    </message>
</context>
<context>
    <name>ostrelo::CInspectorDock</name>
    <message>
        <source>sí</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Inspector</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>Plantilla</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Prueba</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Valor</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Cumple</source>
        <translation>Holds</translation>
    </message>
    <message>
        <source>Haga clic en un píxel de la imagen.</source>
        <translation>Click a pixel of the image.</translation>
    </message>
    <message>
        <source>Distancia al borde: %1
Píxeles de borde más cercanos: %2 (marcados en la imagen)
%3</source>
        <translation>Distance to the border: %1
Nearest border pixels: %2 (marked in the image)
%3</translation>
    </message>
    <message>
        <source>Eᵏ(X): lo que queda por erosionar</source>
        <translation>Eᵏ(X): what is left to erode</translation>
    </message>
    <message>
        <source>píxeles que añade este k</source>
        <translation>pixels this k adds</translation>
    </message>
    <message>
        <source>esqueleto de los k anteriores</source>
        <translation>skeleton of the earlier k</translation>
    </message>
    <message>
        <source>k de este píxel: entra en el esqueleto en k = %1 (resiste %2 erosiones)</source>
        <translation>This pixel&apos;s k: it joins the skeleton at k = %1 (it withstands %2 erosions)</translation>
    </message>
    <message>
        <source>k de este píxel: ninguno, no entra en el esqueleto (resiste %1 erosiones)</source>
        <translation>This pixel&apos;s k: none, it never joins the skeleton (it withstands %1 erosions)</translation>
    </message>
</context>
<context>
    <name>ostrelo::CLockKeyPanes</name>
    <message>
        <source>MAY</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>DESP</source>
        <translation>SCRL</translation>
    </message>
</context>
<context>
    <name>ostrelo::CMainFrame</name>
    <message>
        <source>Threshold</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Preparado</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Umbral automático: el de Otsu para los grises de la imagen</source>
        <translation>Automatic threshold: Otsu&apos;s for the image&apos;s grey levels</translation>
    </message>
    <message>
        <source>Escriba un umbral de %1 a %2 y pulse Intro</source>
        <translation>Type a threshold from %1 to %2 and press Enter</translation>
    </message>
    <message>
        <source>El umbral es un número entero de %1 a %2.</source>
        <translation>The threshold is a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>El umbral va de %1 a %2: se usa %3.</source>
        <translation>The threshold goes from %1 to %2: %3 is used.</translation>
    </message>
</context>
<context>
    <name>ostrelo::CPixelInspector</name>
    <message>
        <source>Inspector</source>
        <translation>Inspector</translation>
    </message>
    <message>
        <source>Muestra u oculta el inspector: por qué un píxel se borra o se queda</source>
        <translation>Shows or hides the inspector: why a pixel goes or stays</translation>
    </message>
    <message>
        <source>No hay imagen que inspeccionar.</source>
        <translation>No image to inspect.</translation>
    </message>
    <message>
        <source>Píxel %1, %2 · paso %3 · %4</source>
        <translation>Pixel %1, %2 · step %3 · %4</translation>
    </message>
    <message>
        <source>gris %1</source>
        <translation>grey %1</translation>
    </message>
    <message>
        <source>objeto</source>
        <translation>object</translation>
    </message>
    <message>
        <source>marcado</source>
        <translation>marked</translation>
    </message>
    <message>
        <source>fondo</source>
        <translation>background</translation>
    </message>
    <message>
        <source>, distancia %1</source>
        <translation>, distance %1</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
    <message>
        <source>Píxel marcado en el paso %1: los vecinos y las pruebas son los del paso %2, cuando se marcó.</source>
        <translation>Pixel marked in step %1: the neighbours and the tests are those of step %2, when it was marked.</translation>
    </message>
    <message>
        <source>Plantilla de este paso</source>
        <translation>Template of this step</translation>
    </message>
    <message>
        <source>Plantilla de la primera pasada</source>
        <translation>Template of the first pass</translation>
    </message>
    <message>
        <source>, Eᵏ(X)</source>
        <translation>, Eᵏ(X)</translation>
    </message>
    <message>
        <source>, añadido en este k</source>
        <translation>, added at this k</translation>
    </message>
    <message>
        <source>, esqueleto de k anteriores</source>
        <translation>, skeleton of earlier k</translation>
    </message>
</context>
<context>
    <name>ostrelo::CProgressDialog</name>
    <message>
        <source>Progreso del algoritmo...</source>
        <translation>Algorithm progress...</translation>
    </message>
    <message>
        <source>Plantilla</source>
        <translation>Template</translation>
    </message>
</context>
<context>
    <name>ostrelo::CPruningCommand</name>
    <message>
        <source>&amp;Podar ramas...</source>
        <translation>&amp;Prune branches...</translation>
    </message>
    <message>
        <source>Quita, paso a paso, las ramas de extremo a unión más cortas que una longitud</source>
        <translation>Removes, step by step, the end-to-junction branches shorter than a length</translation>
    </message>
    <message>
        <source>Podar ramas</source>
        <translation>Prune branches</translation>
    </message>
    <message>
        <source>Se quitan una a una, de la más corta a la más larga, las ramas
que van de un extremo a una unión y miden menos de L.</source>
        <translation>The branches that run from an end to a junction and are shorter
than L are removed one by one, shortest first.</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Longitud L:</source>
        <translation>Length L:</translation>
    </message>
    <message>
        <source>Podar</source>
        <translation>Prune</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Poda: ninguna rama de extremo a unión mide menos de %1 px.</source>
        <translation>Pruning: no end-to-junction branch is shorter than %1 px.</translation>
    </message>
    <message>
        <source>Poda: ramas más cortas que %1 px: %2. Siguiente Paso muestra la primera.</source>
        <translation>Pruning: branches shorter than %1 px: %2. Next Step shows the first.</translation>
    </message>
    <message>
        <source>Poda: rama %1 de %2</source>
        <translation>Pruning: branch %1 of %2</translation>
    </message>
    <message>
        <source>Poda: ramas podadas: %1</source>
        <translation>Pruning: branches pruned: %1</translation>
    </message>
</context>
<context>
    <name>ostrelo::CShapeRebuildDialog</name>
    <message>
        <source>Reconstruir la forma</source>
        <translation>Rebuild the shape</translation>
    </message>
    <message>
        <source>&amp;Guardar...</source>
        <translation>&amp;Save...</translation>
    </message>
    <message>
        <source>Guarda la forma reconstruida como BMP o PNG</source>
        <translation>Saves the rebuilt shape as BMP or PNG</translation>
    </message>
    <message>
        <source>&amp;Cerrar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Ejecute un método hasta el final para reconstruir la forma a partir de su esqueleto.</source>
        <translation>Run a method to its end to rebuild the shape from its skeleton.</translation>
    </message>
    <message>
        <source>No hay memoria suficiente para reconstruir la forma.</source>
        <translation>There is not enough memory to rebuild the shape.</translation>
    </message>
    <message>
        <source>%1 adelgaza el objeto quitando píxeles del borde y no guarda a qué distancia del borde queda cada píxel del esqueleto, así que su esqueleto no basta para reconstruir la forma. El esqueleto morfológico y el eje central sí la reconstruyen.</source>
        <translation>%1 thins the object by removing border pixels and keeps no record of how far each skeleton pixel lies from the border, so its skeleton is not enough to rebuild the shape. The morphological skeleton and the medial axis do rebuild it.</translation>
    </message>
    <message>
        <source>La ejecución de %1 se detuvo antes de terminar: no dejó un esqueleto completo del que reconstruir la forma.</source>
        <translation>The run of %1 was stopped before its end: it left no complete skeleton to rebuild the shape from.</translation>
    </message>
    <message>
        <source>Cada píxel del esqueleto morfológico, dilatado tantas veces como erosiones lo dejaron, devuelve exactamente el objeto.</source>
        <translation>Each pixel of the morphological skeleton, dilated as many times as the erosions that left it, gives back exactly the object.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Negro&lt;/b&gt;: forma reconstruida. &lt;b&gt;Blanco&lt;/b&gt;: fondo.</source>
        <translation>&lt;b&gt;Black&lt;/b&gt;: rebuilt shape. &lt;b&gt;White&lt;/b&gt;: background.</translation>
    </message>
    <message>
        <source>Cada píxel del eje central (%1) es el centro de un disco cuyo radio es su distancia al borde; la forma reconstruida es la unión de los discos.</source>
        <translation>Each pixel of the medial axis (%1) is the centre of a disk whose radius is its distance to the border; the rebuilt shape is the union of the disks.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Negro&lt;/b&gt;: forma reconstruida. &lt;span style=&quot;color:#ff0000&quot;&gt;&lt;b&gt;Rojo&lt;/b&gt;&lt;/span&gt;: píxeles del objeto que ningún disco cubre. &lt;b&gt;Blanco&lt;/b&gt;: fondo.</source>
        <translation>&lt;b&gt;Black&lt;/b&gt;: rebuilt shape. &lt;span style=&quot;color:#ff0000&quot;&gt;&lt;b&gt;Red&lt;/b&gt;&lt;/span&gt;: object pixels no disk covers. &lt;b&gt;White&lt;/b&gt;: background.</translation>
    </message>
    <message>
        <source>Recuperado: %1 de %2 píxeles del objeto (%3 %)</source>
        <translation>Recovered: %1 of %2 object pixels (%3 %)</translation>
    </message>
    <message>
        <source>Guardar la forma reconstruida</source>
        <translation>Save the rebuilt shape</translation>
    </message>
    <message>
        <source>Imágenes (*.bmp *.png)</source>
        <translation>Pictures (*.bmp *.png)</translation>
    </message>
    <message>
        <source>No se ha guardado %1: el nombre debe acabar en .bmp o en .png.</source>
        <translation>Not saved %1: the name must end in .bmp or .png.</translation>
    </message>
    <message>
        <source>Forma reconstruida guardada en %1.</source>
        <translation>Rebuilt shape saved to %1.</translation>
    </message>
    <message>
        <source>No se ha podido guardar la forma reconstruida en %1.</source>
        <translation>The rebuilt shape could not be saved to %1.</translation>
    </message>
    <message>
        <source>Reconstruyendo la forma...</source>
        <translation>Rebuilding the shape...</translation>
    </message>
</context>
<context>
    <name>ostrelo::CSkeletonApp</name>
    <message>
        <source>Guarda la imagen tal como se ve, en BMP de 8 bits o en PNG
Guardar imagen</source>
        <translation>Saves the image as shown, as an 8-bit BMP or as PNG
Save image</translation>
    </message>
    <message>
        <source>Muestra información del programa, número de versión y copyright
Acerca de</source>
        <translation>Shows program information, version number and copyright
About</translation>
    </message>
    <message>
        <source>Sale de la aplicación; le pide que guarde los documentos
Salir</source>
        <translation>Quits the application; prompts to save documents
Exit</translation>
    </message>
    <message>
        <source>Muestra u oculta la barra de estado
Alternar Barra de estado</source>
        <translation>Shows or hides the status bar
Toggle status bar</translation>
    </message>
    <message>
        <source>Todas las imágenes (%1)</source>
        <translation>All images (%1)</translation>
    </message>
    <message>
        <source>Imagen BMP (*.bmp)</source>
        <translation>BMP image (*.bmp)</translation>
    </message>
    <message>
        <source>Imagen PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>&amp;Archivo</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Abrir BMP...	Ctrl+A</source>
        <translation>&amp;Open BMP...	Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Guardar imagen como...	Ctrl+G</source>
        <translation>&amp;Save image as...	Ctrl+S</translation>
    </message>
    <message>
        <source>&amp;Salir</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Método</source>
        <translation>&amp;Method</translation>
    </message>
    <message>
        <source>&amp;Stentiford	F5</source>
        <translation>&amp;Stentiford	F5</translation>
    </message>
    <message>
        <source>Eje Central</source>
        <translation>Medial axis</translation>
    </message>
    <message>
        <source>4-vecindad</source>
        <translation>4-neighbourhood</translation>
    </message>
    <message>
        <source>8-vecindad</source>
        <translation>8-neighbourhood</translation>
    </message>
    <message>
        <source>Euclídeo</source>
        <translation>Euclidean</translation>
    </message>
    <message>
        <source>Zhang Suen	F7</source>
        <translation>Zhang Suen	F7</translation>
    </message>
    <message>
        <source>A&amp;cciones</source>
        <translation>&amp;Actions</translation>
    </message>
    <message>
        <source>&amp;Siguiente Paso	F3</source>
        <translation>&amp;Next step	F3</translation>
    </message>
    <message>
        <source>&amp;Avance rápido	F4</source>
        <translation>&amp;Fast forward	F4</translation>
    </message>
    <message>
        <source>&amp;Detener	F10</source>
        <translation>S&amp;top	F10</translation>
    </message>
    <message>
        <source>&amp;Reiniciar	F12</source>
        <translation>&amp;Restart	F12</translation>
    </message>
    <message>
        <source>&amp;Zoom</source>
        <translation>&amp;Zoom</translation>
    </message>
    <message>
        <source>&amp;Ver</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Barra de &amp;estado</source>
        <translation>&amp;Status bar</translation>
    </message>
    <message>
        <source>Ay&amp;uda</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Acerca de Ostrelo...</source>
        <translation>&amp;About Ostrelo...</translation>
    </message>
    <message>
        <source>Idioma / Language</source>
        <translation>Idioma / Language</translation>
    </message>
    <message>
        <source>Español</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>El idioma elegido se aplicará la próxima vez que abra Ostrelo.</source>
        <translation>The chosen language will apply the next time you open Ostrelo.</translation>
    </message>
    <message>
        <source>No se ha guardado %1: el nombre debe acabar en .bmp o en .png.</source>
        <translation>Not saved %1: the name must end in .bmp or .png.</translation>
    </message>
    <message>
        <source>Imagen guardada en %1.</source>
        <translation>Image saved to %1.</translation>
    </message>
    <message>
        <source>No se ha podido guardar la imagen en %1.</source>
        <translation>Could not save the image to %1.</translation>
    </message>
    <message>
        <source>Seleccione imagen a procesar...</source>
        <translation>Select an image to process...</translation>
    </message>
    <message>
        <source>Imagen BMP (*.BMP)</source>
        <translation>BMP image (*.BMP)</translation>
    </message>
    <message>
        <source>Todos los ficheros (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Guardar imagen como...</source>
        <translation>Save image as...</translation>
    </message>
    <message>
        <source>Paso &amp;atrás	Mayús+F3</source>
        <translation>Step &amp;back	Shift+F3</translation>
    </message>
    <message>
        <source>Muestra el paso anterior de la ejecución</source>
        <translation>Shows the run&apos;s previous step</translation>
    </message>
    <message>
        <source>&amp;Historia</source>
        <translation>&amp;History</translation>
    </message>
    <message>
        <source>&amp;Gráfica</source>
        <translation>&amp;Chart</translation>
    </message>
    <message>
        <source>Muestra u oculta la línea de tiempo de la ejecución</source>
        <translation>Shows or hides the run&apos;s timeline</translation>
    </message>
    <message>
        <source>Muestra u oculta la gráfica de la ejecución</source>
        <translation>Shows or hides the run&apos;s chart</translation>
    </message>
    <message>
        <source>Se muestra un paso anterior: %1. F3 avanza, Mayús+F3 retrocede.</source>
        <translation>An earlier step is shown: %1. F3 goes forward, Shift+F3 back.</translation>
    </message>
    <message>
        <source>&amp;Exportar animación...</source>
        <translation>&amp;Export animation...</translation>
    </message>
    <message>
        <source>Guarda los pasos de la ejecución como un GIF animado</source>
        <translation>Saves the run&apos;s steps as an animated GIF</translation>
    </message>
    <message>
        <source>&amp;Umbral automático</source>
        <translation>A&amp;utomatic threshold</translation>
    </message>
    <message>
        <source>Pone el umbral de Otsu para los grises de la imagen cargada</source>
        <translation>Sets Otsu&apos;s threshold for the loaded image&apos;s grey levels</translation>
    </message>
    <message>
        <source>&amp;Comparar métodos</source>
        <translation>Co&amp;mpare methods</translation>
    </message>
    <message>
        <source>Ejecuta todos los métodos sobre la imagen umbralizada y los muestra juntos</source>
        <translation>Runs every method on the thresholded image and shows them together</translation>
    </message>
    <message>
        <source>Esqueleto &amp;sobre la imagen</source>
        <translation>Skeleton &amp;over the picture</translation>
    </message>
    <message>
        <source>Dibuja en rojo los píxeles del objeto sobre la imagen original</source>
        <translation>Draws the object&apos;s pixels in red over the original picture</translation>
    </message>
    <message>
        <source>No hay pasos que exportar: ejecute un método primero.</source>
        <translation>No steps to export: run a method first.</translation>
    </message>
    <message>
        <source>Abra una imagen para comparar los métodos.</source>
        <translation>Open an image to compare the methods.</translation>
    </message>
    <message>
        <source>Exportar animación</source>
        <translation>Export animation</translation>
    </message>
    <message>
        <source>Animación GIF (*.gif)</source>
        <translation>GIF animation (*.gif)</translation>
    </message>
    <message>
        <source>Cargando imagen...</source>
        <translation>Loading picture...</translation>
    </message>
    <message>
        <source>Cargando imagen... %1 %</source>
        <translation>Loading picture... %1%</translation>
    </message>
    <message>
        <source>Mostrar la forma bajo las &amp;distancias</source>
        <translation>Show the shape under the &amp;distances</translation>
    </message>
    <message>
        <source>Mientras se miden las distancias del eje central, el objeto se ve tenue bajo el mapa gris</source>
        <translation>While the medial axis measures its distances, the object shows faint under the grey map</translation>
    </message>
    <message>
        <source>&amp;Métodos...</source>
        <translation>&amp;Methods...</translation>
    </message>
    <message>
        <source>Acercar</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Alejar</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Tamaño real (100%)</source>
        <translation>Actual size (100%)</translation>
    </message>
    <message>
        <source>Ajustar a la ventana</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>&amp;Reconstruir la forma</source>
        <translation>&amp;Rebuild the shape</translation>
    </message>
    <message>
        <source>Reconstruye el objeto a partir del esqueleto de la última ejecución</source>
        <translation>Rebuilds the object from the skeleton of the last run</translation>
    </message>
    <message>
        <source>Ejecute un método hasta el final para reconstruir la forma.</source>
        <translation>Run a method to its end to rebuild the shape.</translation>
    </message>
</context>
<context>
    <name>ostrelo::PixelExplanation</name>
    <message>
        <source>Borde de la imagen: nunca cambia.</source>
        <translation>Edge of the image: it never changes.</translation>
    </message>
    <message>
        <source>Es fondo: no cambia.</source>
        <translation>It is background: it does not change.</translation>
    </message>
    <message>
        <source>Marcado en este paso: se borra antes del siguiente.</source>
        <translation>Marked in this step: it goes before the next one.</translation>
    </message>
    <message>
        <source>No hay paso siguiente: el algoritmo ha terminado.</source>
        <translation>There is no next step: the algorithm has finished.</translation>
    </message>
    <message>
        <source>Se conserva.</source>
        <translation>It is kept.</translation>
    </message>
    <message>
        <source>Sin memoria para explicarlo.</source>
        <translation>Not enough memory to explain it.</translation>
    </message>
    <message>
        <source>Se marca en el paso siguiente.</source>
        <translation>It is marked in the next step.</translation>
    </message>
    <message>
        <source>es un píxel objeto</source>
        <translation>is an object pixel</translation>
    </message>
    <message>
        <source>condición 1: vecinos que no son fondo, de 2 a 6</source>
        <translation>condition 1: neighbours that are not background, 2 to 6</translation>
    </message>
    <message>
        <source>condición 2: número de cruces igual a 1</source>
        <translation>condition 2: crossing number equal to 1</translation>
    </message>
    <message>
        <source>condición 3 (noroeste): N, E u O es fondo</source>
        <translation>condition 3 (north-west): N, E or W is background</translation>
    </message>
    <message>
        <source>condición 3 (sureste): N, E o S es fondo</source>
        <translation>condition 3 (south-east): N, E or S is background</translation>
    </message>
    <message>
        <source>condición 4 (noroeste): N, S u O es fondo</source>
        <translation>condition 4 (north-west): N, S or W is background</translation>
    </message>
    <message>
        <source>condición 4 (sureste): E, S u O es fondo</source>
        <translation>condition 4 (south-east): E, S or W is background</translation>
    </message>
    <message>
        <source>Se conserva: no es un píxel objeto.</source>
        <translation>Kept: it is not an object pixel.</translation>
    </message>
    <message>
        <source>Se conserva por la condición 1.</source>
        <translation>Kept by condition 1.</translation>
    </message>
    <message>
        <source>Se conserva por la condición 2.</source>
        <translation>Kept by condition 2.</translation>
    </message>
    <message>
        <source>Se conserva por la condición 3.</source>
        <translation>Kept by condition 3.</translation>
    </message>
    <message>
        <source>Se conserva por la condición 4.</source>
        <translation>Kept by condition 4.</translation>
    </message>
    <message>
        <source>coincide con la plantilla de arriba</source>
        <translation>matches the top template</translation>
    </message>
    <message>
        <source>coincide con la plantilla de la izquierda</source>
        <translation>matches the left template</translation>
    </message>
    <message>
        <source>coincide con la plantilla de abajo</source>
        <translation>matches the bottom template</translation>
    </message>
    <message>
        <source>coincide con la plantilla de la derecha</source>
        <translation>matches the right template</translation>
    </message>
    <message>
        <source>Ya marcado: se borra al final de la iteración.</source>
        <translation>Already marked: it goes at the end of the iteration.</translation>
    </message>
    <message>
        <source>número de conectividad igual a 1</source>
        <translation>connectivity number equal to 1</translation>
    </message>
    <message>
        <source>no es un punto final</source>
        <translation>is not an end point</translation>
    </message>
    <message>
        <source>Se conserva: no coincide con la plantilla.</source>
        <translation>Kept: it does not match the template.</translation>
    </message>
    <message>
        <source>Se conserva: su número de conectividad no es 1.</source>
        <translation>Kept: its connectivity number is not 1.</translation>
    </message>
    <message>
        <source>Se conserva: es un punto final.</source>
        <translation>Kept: it is an end point.</translation>
    </message>
    <message>
        <source>No se mide: no es un píxel objeto de la imagen umbralizada.</source>
        <translation>Not measured: it is not an object pixel of the thresholded image.</translation>
    </message>
    <message>
        <source>máximo local de 10 × distancia truncada</source>
        <translation>local maximum of 10 × truncated distance</translation>
    </message>
    <message>
        <source>más de un píxel de borde más cercano (cuenta entre 8)</source>
        <translation>more than one nearest border pixel (count divided by 8)</translation>
    </message>
    <message>
        <source>más de un píxel de borde más cercano</source>
        <translation>more than one nearest border pixel</translation>
    </message>
    <message>
        <source>Fuera del esqueleto.</source>
        <translation>Not in the skeleton.</translation>
    </message>
    <message>
        <source>En el esqueleto: es un máximo local.</source>
        <translation>In the skeleton: it is a local maximum.</translation>
    </message>
    <message>
        <source>En el esqueleto: varios píxeles de borde a la misma distancia.</source>
        <translation>In the skeleton: several border pixels at the same distance.</translation>
    </message>
    <message>
        <source>C(P) = 1</source>
        <translation>C(P) = 1</translation>
    </message>
    <message>
        <source>N(P) de 2 a 3</source>
        <translation>N(P) from 2 to 3</translation>
    </message>
    <message>
        <source>subiteración 1: no (NE, N o no SE) y E a la vez</source>
        <translation>subiteration 1: not (NE, N or not SE) and E together</translation>
    </message>
    <message>
        <source>subiteración 2: no (SO, S o no NO) y O a la vez</source>
        <translation>subiteration 2: not (SW, S or not NW) and W together</translation>
    </message>
    <message>
        <source>Se conserva: C(P) no es 1.</source>
        <translation>Kept: C(P) is not 1.</translation>
    </message>
    <message>
        <source>Se conserva: N(P) no está entre 2 y 3.</source>
        <translation>Kept: N(P) is not between 2 and 3.</translation>
    </message>
    <message>
        <source>Se conserva por la prueba de su subiteración.</source>
        <translation>Kept by the test of its subiteration.</translation>
    </message>
    <message>
        <source>k (erosión del paso)</source>
        <translation>k (erosion of the step)</translation>
    </message>
    <message>
        <source>está en Eᵏ</source>
        <translation>is in Eᵏ</translation>
    </message>
    <message>
        <source>está en la apertura de Eᵏ</source>
        <translation>is in the opening of Eᵏ</translation>
    </message>
    <message>
        <source>erosiones que resiste</source>
        <translation>erosions it withstands</translation>
    </message>
    <message>
        <source>Fuera del esqueleto: la apertura de su Eᵏ lo cubre en cada k.</source>
        <translation>Outside the skeleton: the opening of its Eᵏ covers it at every k.</translation>
    </message>
    <message>
        <source>En el esqueleto: está en Eᵏ y no en su apertura.</source>
        <translation>In the skeleton: it is in Eᵏ and not in its opening.</translation>
    </message>
    <message>
        <source>Ya en el esqueleto, desde un k anterior.</source>
        <translation>Already in the skeleton, since an earlier k.</translation>
    </message>
    <message>
        <source>Aún en Eᵏ: entra en el esqueleto en un k posterior.</source>
        <translation>Still in Eᵏ: it joins the skeleton at a later k.</translation>
    </message>
    <message>
        <source>los vecinos rojos cuentan como fondo: se borran antes de este paso</source>
        <translation>red neighbours count as background: they are deleted before this step</translation>
    </message>
    <message>
        <source>,</source>
        <translation>.</translation>
    </message>
    <message>
        <source>longitud de la rama (px)</source>
        <translation>length of the branch (px)</translation>
    </message>
    <message>
        <source>va de un extremo a una unión</source>
        <translation>runs from an end to a junction</translation>
    </message>
    <message>
        <source>más corta que L</source>
        <translation>shorter than L</translation>
    </message>
    <message>
        <source>rama de %1 px &lt; %2: se poda</source>
        <translation>branch of %1 px &lt; %2: pruned</translation>
    </message>
    <message>
        <source>Píxel aislado: la poda no lo toca.</source>
        <translation>Isolated pixel: the pruning leaves it alone.</translation>
    </message>
    <message>
        <source>Píxel de una unión: se queda.</source>
        <translation>Pixel of a junction: it stays.</translation>
    </message>
    <message>
        <source>rama de %1 px ≥ %2: se queda</source>
        <translation>branch of %1 px ≥ %2: it stays</translation>
    </message>
    <message>
        <source>rama de %1 px &lt; %2, pero al podarse antes otras ramas de su unión crece o deja de acabar en una unión: se queda</source>
        <translation>branch of %1 px &lt; %2, but as other branches of its junction are pruned first it grows or stops ending at a junction: it stays</translation>
    </message>
    <message>
        <source>rama de extremo a extremo: la poda no la toca</source>
        <translation>end-to-end branch: the pruning leaves it alone</translation>
    </message>
    <message>
        <source>rama de unión a unión: la poda no la toca</source>
        <translation>junction-to-junction branch: the pruning leaves it alone</translation>
    </message>
    <message>
        <source>ciclo: la poda no lo toca</source>
        <translation>cycle: the pruning leaves it alone</translation>
    </message>
</context>
</TS>
