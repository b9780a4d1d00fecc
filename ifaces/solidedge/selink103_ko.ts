<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="de">
<context>
    <name>selink103</name>
    <message>
        <source>Beim Erzeugen ist ein Fehler aufgetreten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad Umgebung defekt!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datei existiert nicht</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datei kann nicht geladen werden :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dokument konnte nicht eingecheckt werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dokument konnte nicht geöffnet werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler beim Aufruf der online Schnittstelle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler in der Generierung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehlerhafter Dateiname wurde übergeben</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehlerhaftes Dokument wurde übergeben</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metafile konnte nicht geschrieben werden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reverse Attributmapping schlug fehl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baugruppenfamilien werden noch nicht unterstützt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad System sollte gestartet werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad System konnte nicht geschlossen werden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cad System konnte nicht gestartet werden.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
