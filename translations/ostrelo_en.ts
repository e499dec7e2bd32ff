<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="es">
<context>
    <name>BatchText</name>
    <message>
        <source>no se puede crear un fichero en «%1»</source>
        <translation>cannot create a file in &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se puede escribir «%1»</source>
        <translation>cannot write &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se puede reemplazar «%1»: %2</source>
        <translation>cannot replace &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>no se sobrescribe la entrada con la imagen «%1»</source>
        <translation>refusing to overwrite the input with frame &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no se puede escribir la imagen «%1»</source>
        <translation>cannot write frame &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Uso: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L] ENTRADA SALIDA.bmp

Pasa ENTRADA a blanco y negro con el umbral, le aplica un método de esqueleto hasta
el final y escribe la imagen final en SALIDA como BMP de 8 bits. ENTRADA puede ser
cualquier imagen: un BMP de 8 bits conserva sus colores; PNG, JPEG, GIF, TIFF, WebP,
otros BMP y el resto de lo que Qt lee pasan a gris, (B + 2G + R) / 4, con las partes
transparentes sobre blanco.

  --method M     none | stentiford (por omisión) | axis-cityblock | axis-chessboard |
                 axis-euclidean | zhang-suen; none solo aplica el umbral
  --threshold T  número entero de -255 a 255 (por omisión 1): los píxeles cuyo color
                 tiene al menos T de brillo pasan a fondo; con T negativo, los
                 píxeles más oscuros que -T son el fondo
  --frames DIR   escribe además cada imagen que muestra el método como
                 DIR/frame-000001.bmp, ...
  --stats        escribe una línea JSON con las cifras de la ejecución
  --lang L       es (español) o en (inglés); por omisión, el idioma elegido en la
                 ventana de Ostrelo
  --help         escribe este texto y termina

Estado de salida: 0 éxito, 1 entrada ilegible o salida que no se puede escribir,
2 mal uso.
</source>
        <translation>Usage: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L] INPUT OUTPUT.bmp

Thresholds INPUT to black and white, runs a skeleton method on it to its end and
writes the final image to OUTPUT as an 8-bit BMP. INPUT is any picture: an 8-bit
BMP keeps its own colours; PNG, JPEG, GIF, TIFF, WebP, other BMP files and the
rest of what Qt reads become grey, (B + 2G + R) / 4, transparent parts on white.

  --method M     none | stentiford (default) | axis-cityblock | axis-chessboard |
                 axis-euclidean | zhang-suen; none only thresholds
  --threshold T  whole number from -255 to 255 (default 1): pixels whose colour is
                 at least T bright become background; a negative T makes pixels
                 darker than -T the background
  --frames DIR   also write every image the method shows as DIR/frame-000001.bmp, ...
  --stats        print one JSON line with the run&apos;s figures
  --lang L       es (Spanish) or en (English); by default, the language chosen in
                 Ostrelo&apos;s window
  --help         print this text and exit

Exit status: 0 success, 1 unreadable input or unwritable output, 2 bad usage.
</translation>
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
        <source>--frames necesita una carpeta</source>
        <translation>--frames needs a folder</translation>
    </message>
    <message>
        <source>--threshold toma un número entero de -255 a 255, no «%1»</source>
        <translation>--threshold takes a whole number from -255 to 255, not &apos;%1&apos;</translation>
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
        <translation>&amp;Open BMP...	Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;Guardar imagen como...	Ctrl+G</source>
        <translation>&amp;Save image as...	Ctrl+G</translation>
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
</context>
</TS>
