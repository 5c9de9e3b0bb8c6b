# table measure arg first last stated
F=[]
def f(t,m,a,i,j,v): F.append((t,m,a,i,j,v))
V,P='vocalised','plain'
f(V,'items','',0,6235,6236); f(P,'items','',0,6235,6236)
for (a,b),c in zip([(0,281),(282,575),(576,853),(854,1175),(1176,1489),(1490,1865)],[58324,57906,58253,57567,57530,56400]):
    f(V,'chars','',a,b,c)
f(V,'chars','',0,1865,345980); f(V,'words','',0,1865,34182); f(V,'nfc_changed','',0,1865,1812)
f(V,'shortest','',0,1865,47); f(V,'length','',2,2,47); f(V,'length','',288,288,1163); f(V,'length','',504,504,679)
f(V,'longest','',289,1865,679); f(V,'length','',0,0,61)
for a,b,si,sl,li,ll in [(1866,2260,2224,43,2158,383),(2261,2717,2377,36,2599,590),(2718,3202,3065,48,2821,760),
    (3203,3569,3410,41,3567,444),(3570,4068,3706,44,3585,622),(4069,4490,4273,28,4095,341),(4491,5010,5000,40,4611,531),(5011,5453,5324,40,5159,550)]:
    f(V,'shortest','',a,b,sl); f(V,'longest','',a,b,ll); f(V,'length','',si,si,sl); f(V,'length','',li,li,ll)
for i,l in [(3203,139),(3252,62),(3569,436),(5454,102),(5475,86),(5828,89),(5829,88),(6235,51)]: f(V,'length','',i,i,l)
f(V,'chars','',5454,5828,26010); f(V,'chars','',5829,6235,26239); f(V,'chars','',5454,6235,52249)
f(V,'longest','',5454,5828,698); f(V,'shortest','',5454,5828,36)
f(V,'longest','',5829,6235,199); f(V,'shortest','',5829,6235,39)
f(V,'words_without_basmala','',5829,6235,1725)
# divine name outside the Basmala
f(V,'divine_name','bare',1866,2139,96); f(V,'divine_name','fatha',2140,2260,16)
for a,b,n in [(2261,2717,101),(2718,3202,118),(3203,3569,193),(3570,4068,118),(4069,4490,157),(4491,5010,132),(5011,5453,238),(5454,5828,24),(5829,6235,19)]:
    f(V,'divine_name','fatha',a,b,n)
f(V,'nfd_changed','',0,1865,1866); f(P,'part','الله',5829,6235,17)
# plain
f(P,'chars','',0,517,55405); f(P,'words','',0,517,10427); f(P,'longest','',0,517,681); f(P,'shortest','',0,517,5)
f(P,'whole','الله',0,517,268); f(P,'part','الله',0,517,312); f(P,'contains',' و ',0,517,32); f(P,'occurrences',' و ',0,517,54)
f(P,'whole','نوح',0,517,0); f(P,'part','نوح',0,517,2); f(P,'whole','الملائكة',0,517,8); f(P,'part','الملائكة',0,517,13)
f(P,'repeats','',0,517,4)
f(P,'chars','',518,1039,55148); f(P,'words','',518,1039,10366); f(P,'shortest','',518,1039,6); f(P,'longest','',518,1039,350)
f(P,'whole','الله',518,1039,264); f(P,'part','الله',518,1039,286); f(P,'contains',' و ',518,1039,0)
f(P,'whole','يحب',518,1039,11); f(P,'part','يحب',518,1039,12); f(P,'whole','الحق',518,1039,12); f(P,'part','الحق',518,1039,21)
f(P,'chars','',1040,1636,53980); f(P,'words','',1040,1636,10357); f(P,'shortest','',1040,1636,16); f(P,'longest','',1040,1636,266)
f(P,'whole','الله',1040,1636,234); f(P,'part','الله',1040,1636,261); f(P,'contains',' و ',1040,1636,87); f(P,'occurrences',' و ',1040,1636,228)
f(P,'whole','والله',1040,1636,23); f(P,'whole','حكيم',1040,1636,15); f(P,'part','حكيم',1040,1636,16)
f(P,'whole','نوح',1040,1636,9); f(P,'part','نوح',1040,1636,11); f(P,'whole','إسرائيل',1040,1636,6); f(P,'part','..',1040,1636,3)
f(P,'shortest','',1637,2387,4); f(P,'contains',' و ',1637,2387,229); f(P,'occurrences',' و ',1637,2387,406)
f(P,'whole','لقد',1637,2387,21); f(P,'part','ولقد',1637,2387,13); f(P,'whole','علي',1637,2387,5); f(P,'whole','أولم',1637,2387,4)
f(P,'whole','سببا',1637,2387,4); f(P,'part','الله',1637,2387,161); f(P,'whole','الله',1637,2387,141); f(P,'whole','المر',1637,2387,1)
f(P,'whole','الله',2388,2790,63); f(P,'contains',' و ',2388,2790,208); f(P,'occurrences',' و ',2388,2790,384)
f(P,'whole','لقد',2388,2790,11); f(P,'whole','ولقد',2388,2790,6); f(P,'part','لقد',2388,2790,18); f(P,'whole','أولم',2388,2790,0)
f(P,'chars','',2791,3250,25150); f(P,'words','',2791,3250,4690); f(P,'shortest','',2791,3250,5); f(P,'longest','',2791,3250,430)
f(P,'whole','الله',2791,3250,78); f(P,'part','الله',2791,3250,89); f(P,'contains',' و ',2791,3250,2); f(P,'contains',' أو ',2791,3250,16)
f(P,'contains',' العزيز الرحيم ',2791,3250,9); f(P,'repeats','',2791,3250,36)
f(P,'chars','',3251,6235,150546); f(P,'blanks','',3251,6235,31309); f(P,'shortest','',3251,6235,4); f(P,'longest','',3251,6235,408)
f(P,'occurrences','  ',3251,6235,83); f(P,'occurrences','   ',3251,6235,2); f(P,'repeats','',3251,6235,130)
f(P,'whole','نوح',0,6235,33); f(P,'part','نوح',0,6235,50)
with open('tests/data/qurantext/figures.tsv','w') as o:
    o.write('# table\tmeasure\targument\tfirst\tlast\tstated\ttolerance\n')
    import math
    for t,m,a,i,j,v in F:
        if m in ('chars','words','blanks','words_without_basmala'): tol=math.ceil(v/1000)
        elif m in ('length','longest','shortest','nfc_changed','nfd_changed','repeats'): tol=2
        elif m=='divine_name': tol=0
        else: tol=0
        o.write('%s\t%s\t%s\t%d\t%d\t%d\t%d\n'%(t,m,a,i,j,v,tol))
