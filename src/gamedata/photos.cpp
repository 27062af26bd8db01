// The photo table: the descriptions the photo number (photo_number) selects.
// Rows 1 to 63 describe faces, 64 to 71 are the national symbols; row 0
// stands for no description. Some texts repeat on purpose: each row is a
// distinct picture in the game.
#include "gamedata/photos.h"

// Maps a player's photo_number straight to its text by position, so the order of the rows is the
// contract: a stored byte of 64 selects "Aussie Symbol", and a row inserted or dropped would shift
// the text of every later number. UnpackRecord can yield 0 to 255, so a number must be checked to
// be below 72 before it indexes here. A text cannot be turned back into one number, since rows 10
// and 21 read the same. Semicolons part the traits within a row. With fewer than 72 initialisers
// the last entries would be null pointers, and the extern declaration in the header gives this
// const array external linkage.
const char* const photo[72] = {
    "",  // 0
    "Tanned;Skin head",  // 1
    "Beard;Moustache;Brunet",  // 2
    "Pakistani;Moustache",  // 3
    "Tamsworth",  // 4
    "Long brown hair",  // 5
    "Unshaven",  // 6
    "Velloran;Quibley",  // 7
    "Pale-faced;Brunet;Grinning",  // 8
    "Hestaval",  // 9
    "Pale-faced;Boof head;Brunet",  // 10
    "Goatee;Moustache;Pony tail",  // 11
    "Long black hair",  // 12
    "Curled brown hair",  // 13
    "Bald;Moustache;Corrigal",  // 14
    "Small head;looking away",  // 15
    "Pale-faced;Blond",  // 16
    "Small head;Parted hair",  // 17
    "Small head;Brown hair",  // 18
    "Big fat grinning pog",  // 19
    "Clean-shaven;neat hair",  // 20
    "Pale-faced;Boof head;Brunet",  // 21
    "Unshaven;Uncombed hair",  // 22
    "Long brown hair;Laughing",  // 23
    "Bramwick",  // 24
    "Black hair;Moustache;Beard",  // 25
    "Big nose;Moustache;Beard",  // 26
    "Black hair;Buck teeth",  // 27
    "Moustache;Curly hair",  // 28
    "Black;Curled hair",  // 29
    "Fenwhistle",  // 30
    "Cricket hat;Goatee;Long hair",  // 31
    "Fat face;Moustache;Brunet",  // 32
    "Moustache;Brown hair",  // 33
    "Small head;Moustache",  // 34
    "Pale face;Grinning",  // 35
    "Black;Goatee;Shaved hair",  // 36
    "Pakistani;Moustache",  // 37
    "Parted black hair",  // 38
    "Black;Laughing",  // 39
    "Moustache;Long brown hair",  // 40
    "Small head;Moustache",  // 41
    "Small head;boof hair",  // 42
    "Moustache;Fat face",  // 43
    "Moustache;Thick hair",  // 44
    "Hair covers eyes;Moustache",  // 45
    "Big head;Long brown hair",  // 46
    "Small head;Boofy black hair",  // 47
    "Black;Big head;Moustache",  // 48
    "Black;Moustache;Shaved head",  // 49
    "Black;Smiling;Cricket hat",  // 50
    "Black;Grave expression",  // 51
    "Black;Moustache;Shaved head",  // 52
    "Black;Smiling;Curly hair",  // 53
    "Black;Moustache;Beard",  // 54
    "Black;mo-hawke",  // 55
    "Black;moustache",  // 56
    "Black;short curly hair",  // 57
    "Black;Moustache",  // 58
    "Black;Grinning;Ear ring",  // 59
    "Black;Hair over eyes",  // 60
    "Black;Smiling;Fat face",  // 61
    "Black;Mean expression",  // 62
    "Black;Necklace",  // 63
    "Aussie Symbol",  // 64
    "India Symbol",  // 65
    "Sri Lanka Symbol",  // 66
    "England Symbol",  // 67
    "NZealand Symbol",  // 68
    "Pakistan Symbol",  // 69
    "SAfrica Symbol",  // 70
    "WIndies Symbol",  // 71
};
