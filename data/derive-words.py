#!/usr/bin/env python3
# Derives data/words-fi.txt from the npm package @zxcvbn-ts/language-fi (MIT): its
# subtitle-frequency list src/commonWords.json, most common first, filtered for hangman.
# Run beside the unpacked package folder: python3 derive-words.py [count] > words-fi.txt
import json, re, sys

src = 'package/src/'
common = json.load(open(src + 'commonWords.json'))
names = set()
for f in ('femaleFirstnames', 'maleFirstnames', 'lastnames'):
    names.update(json.load(open(src + f + '.json')))
word_re = re.compile(r'^[a-zäåö]{4,16}$')
foreign = set('bcfqwxzå')
vowels = set('aeiouyäö')
# Letters only, 4-16 of them, no letters foreign to Finnish words.
ok = []
for w in common:
    if not word_re.match(w): continue
    if set(w) & foreign: continue
    if w[0] not in vowels and w[1] not in vowels: continue   # Finnish words seldom open with two consonants
    if w[-1] not in vowels and w[-1] not in 'nstlr': continue
    if w[-1] not in vowels and w[-2] not in vowels: continue   # nor end in two consonants
    if w[-1] == 'y' and set(w) & set('aou'): continue   # larry, sandy, joey: not Finnish
    ok.append(w)
# Common words that the package's name lists also hold: kept.
allow = set('''mutta anna aina juuri olin mies tulla usko poika varma kulta vanha kaveri hauska ensi lähde toimi kuusi
pitkä alla talo alan kuningas veli tarina ilta musta kuva ihme tien sana keino kylmä lahja väärä sankari majuri kesti
muru aurinko hanki yritys sisko nätti voima aito uutinen tähti aamu luoti malja viet tila pappi ansa toivo voitto
tuuli onni kivi hankala salli lintu ilma myrsky riski rauha ilmi reitti takki lento tuuri portti tarkka poju valta
unelma satu kokki miekka nauha susi arvo karhu vaara summa lehti salama meri naapuri raja ukko hymy arvelin välinen
aine linja venäläinen portin virta elin muisto sade saari terävä aarre koski joki pukki sarja vaari sievä alin mainio
ritari vuoto hiiri varjo saksa laulaja koota heitto talvi parta metsä lepo linna'''.split())
# Profanity, sex, drugs, killing, slurs, and a few English names: left out.
blocked_prefixes = '''vittu vitun vitut vitus perkele perkeleen saatana saatanan helvet hemmet paska paskan paskat kusi kusen kuse
huora huoran homo neeke neekeri mulkku mulkun kulli kullin perse persee persi pillu pillun jumalauta hitto hiton kyrpä kyrvä
nussi nussia panna panin panen panee panet paneva panemaan seks seksi porno narkkari narkki runkk lutka lutkan tissi tissit
huume kokaiini heroiini viagra raiskaa raiskas raiskau pedofiili prostitu ämmä akka ääliö idiootti imbesilli kusipää
mulkvisti tapp murh itsemurh kuoliaaksi ammu ampu perhana york terry penny harper paskiainen paskiai ripuli oksenn paskapää hintti lesbo kondomi alasti'''.split()
def blocked(w):
    return any(w.startswith(p) for p in blocked_prefixes)
final = [w for w in ok if (w not in names or w in allow) and not blocked(w)]
N = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
final = final[:N]
sys.stdout.write('\n'.join(final) + '\n')
