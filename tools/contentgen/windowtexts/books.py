"""The texts of the book viewer, the stand-in's books (windowtexts' own ids
from 97200, bookart.py) and the credits."""

ROWS = [
    (69948, "Put the page in"),
    (69949, "This page is missing."),
    (69950, "Take out"),
    (71972, "Contents"),
    (72194, "Drop a page here."),
    (77603, "The page fits here."),
    (300, "Credits"),
]
ROWS += [
    (97201, "A traveller's journal, kept page by page."),
    (97210, "The Harbour"),
    (97211, "A torn page"),
    (97212, "Ships came in at dawn, their sails grey with salt. The harbour master counted them twice."),
    (97213, "The Lighthouse"),
    (97214, "A page about a light"),
    (97215, "The keeper lights the lamp at dusk and sleeps at noon."),
    (97216, "The Market"),
    (97217, "A page about a market"),
    (97218, "Fish, rope and lamp oil, sold by the same three families for a hundred years."),
    (97219, "The Bridge"),
    (97220, "A page about a bridge"),
    (97221, "The old bridge holds, though no one knows who built it."),
    (97230, "A Notice"),
    (97231, "By order of the wardens: the north gate closes at sundown. Travellers who are late sleep outside."),
]
ROWS += [(97240 + n, "Chapter %d" % (n + 1)) for n in range(12)]
ROWS += [(97260, "A page of the long book.")]
ROWS += [
    (97300, "Quillmoor"),
    (97301, "Design"),
    (97302, "Ada Marsh;Brin Holloway;Cato Reed"),
    (97303, "Art"),
    (97304, "Lead;Dara Finch;Models;Edda Stone;Maps"),
    (97310, "The Second Chapter"),
    (97311, "Sound"),
    (97312, "Fen Hart"),
    (97313, "Music;Gil Rowe;Voices;Hana Vale"),
    (97320, "The Third Chapter"),
    (97321, "Thanks to everyone who played"),
]
ROWS += [
    (97330, "The Sealed Door"),
    (97331, "Behind the chapel a door with no handle waits for the word written above it."),
    (97332, "This page shows a door: it belongs in the cipher."),
    (97333, "The Word"),
    (97334, "The word is spoken, never written twice."),
    (97335, "This page shows a word: it belongs in the cipher."),
]
